#pragma once
// TerrainWorkers: a digging service's share of the process's terrain threads. The threads start the
// first time a share asks for them and stay until the process ends, so a scene change neither starts
// nor joins any: in the browser a new thread needs a web worker that arrives only after the page's
// main thread has yielded, and a join there blocks the page.
//
// The jobs of every share go into one queue and run in the order queued (several at once);
// wait_idle() waits for this share's own jobs only, and runs those no thread has started yet on the
// waiting thread instead of waking one for them. Queue and wait from one thread (the service's main
// thread); a job runs on a pool thread or on that thread while it waits, so a job must not assume
// which. Where threads are unavailable (the single-threaded browser build) a job runs at once,
// inside queue().
#include <cstddef>
#include <functional>

namespace dd {

class TerrainWorkers {
 public:
  // `threads`: how many of this share's jobs may run at once; the pool grows to the most any share
  // has asked for.
  explicit TerrainWorkers(int threads);
  // Waits for this share's jobs first.
  ~TerrainWorkers();
  TerrainWorkers(const TerrainWorkers&) = delete;
  TerrainWorkers& operator=(const TerrainWorkers&) = delete;

  void queue(std::function<void()> job);
  // Ahead of everything queued (help for work the main thread is waiting on).
  void queue_front(std::function<void()> job);
  void wait_idle();
  // This share's jobs queued or running.
  size_t outstanding() const;
  // Threads that may run this share's jobs (0 without threads).
  int thread_count() const { return threads_; }
  // Threads the process has started for all shares so far.
  static int pool_threads();

 private:
  void put(std::function<void()> job, bool front);
  int threads_ = 0;
  size_t outstanding_ = 0;  // guarded by the pool's mutex
};

}  // namespace dd
