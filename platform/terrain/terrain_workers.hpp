#pragma once
// TerrainWorkers: the digging service's small thread pool. Jobs run in the order queued (several at
// once); wait_idle() blocks until every queued job has finished. Owned by the service; queue and wait
// from the main thread, jobs run on the pool's threads. Where threads are unavailable (the single-threaded
// browser build) a job runs at once, inside queue().
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dd {

class TerrainWorkers {
 public:
  explicit TerrainWorkers(int threads);
  ~TerrainWorkers();
  TerrainWorkers(const TerrainWorkers&) = delete;
  TerrainWorkers& operator=(const TerrainWorkers&) = delete;

  void queue(std::function<void()> job);
  // Ahead of everything queued (help for work the main thread is waiting on).
  void queue_front(std::function<void()> job);
  void wait_idle();
  size_t outstanding() const;
  int thread_count() const { return static_cast<int>(threads_.size()); }

 private:
  void run();
  static void run_job(const std::function<void()>& job);
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  size_t busy_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace dd
