/*
 * Runs jobs on a fixed set of threads fed from one deque, or directly in the caller when there are
 * no threads. The mutex guards the deque, the busy count and the stop flag, and is released while
 * a job runs.
 */
#include "platform/terrain/terrain_workers.hpp"

#include <exception>

#include "platform/base/log.hpp"
#include "platform/core/threads.hpp"

namespace dd {

TerrainWorkers::TerrainWorkers(int threads) {
  if (threads < 1) threads = 1;
  if (!kThreadsAvailable) return;  // every job then runs where it is queued
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

// Jobs still queued are run before the join returns, because a thread leaves its loop only once
// the deque is empty.
TerrainWorkers::~TerrainWorkers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void TerrainWorkers::queue(std::function<void()> job) {
  if (threads_.empty()) return run_job(job);
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

// Of several jobs put in front, the last one queued is taken first.
void TerrainWorkers::queue_front(std::function<void()> job) {
  if (threads_.empty()) return run_job(job);
  {
    std::lock_guard lock(mutex_);
    jobs_.push_front(std::move(job));
  }
  wake_.notify_one();
}

void TerrainWorkers::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

size_t TerrainWorkers::outstanding() const {
  std::lock_guard lock(mutex_);
  return jobs_.size() + busy_;
}

void TerrainWorkers::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping and nothing left
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    // Counted under the same lock as the pop, so wait_idle never sees an empty deque while a job
    // is in hand.
    ++busy_;
    lock.unlock();
    run_job(job);
    lock.lock();
    --busy_;
    if (jobs_.empty() && busy_ == 0) idle_.notify_all();
  }
}

void TerrainWorkers::run_job(const std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& e) {
    Log::warning(std::string("terrain: a worker job failed: ") + e.what());
  }
}

}  // namespace dd
