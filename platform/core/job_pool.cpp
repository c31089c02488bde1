#include "platform/core/job_pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/threading.h>
#endif

#include "platform/base/log.hpp"
#include "platform/core/threads.hpp"

namespace dd {

namespace {

// A bound on a share's ask: the jobs are few at a time and contend for the data they work on.
constexpr int kMaxPoolThreads = 16;

void run_job(const std::function<void()>& job, const std::string& name) {
  try {
    job();
  } catch (const std::exception& e) {
    Log::warning(name + ": a worker job failed: " + e.what());
  }
}

// The process's worker threads and their one queue.
class Pool {
 public:
  struct Job {
    std::function<void()> fn;
    size_t* outstanding;      // its share's count, guarded by `mutex`
    const std::string* name;  // its share's
  };

  static Pool& get() {
    static Pool pool;
    return pool;
  }

  ~Pool() {
    {
      std::lock_guard lock(mutex);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  // Call with `mutex` held.
  void grow_to(int n) {
#ifdef __EMSCRIPTEN__
    // A browser thread starts only once the page's main thread has handed it a worker, so a thread
    // asked for elsewhere would not start while its asker waits: a share made on a worker uses the
    // threads there are, and its waiter runs whatever none of them takes.
    if (!emscripten_is_main_runtime_thread()) return;
#endif
    n = std::clamp(n, 1, kMaxPoolThreads);
    while (static_cast<int>(threads_.size()) < n) threads_.emplace_back([this] { run(); });
  }

  void put(Job job, bool front) {
    {
      std::lock_guard lock(mutex);
      ++*job.outstanding;
      if (front)
        jobs_.push_front(std::move(job));
      else
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

  // Until the share's count is zero; its jobs still queued run here, in queue order.
  void wait(size_t& outstanding) {
    std::unique_lock lock(mutex);
    while (outstanding > 0) {
      auto it = std::find_if(jobs_.begin(), jobs_.end(),
                             [&](const Job& j) { return j.outstanding == &outstanding; });
      if (it == jobs_.end()) {
        done_.wait(lock);
        continue;
      }
      Job job = std::move(*it);
      jobs_.erase(it);
      execute(lock, job);
    }
  }

  int thread_count() {
    std::lock_guard lock(mutex);
    return static_cast<int>(threads_.size());
  }

  std::mutex mutex;

 private:
  Pool() = default;

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping and nothing left
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      execute(lock, job);
    }
  }

  // Runs the job outside the lock. Its function, and whatever it holds, is gone before its share
  // hears that it finished: a waiting service may be destroyed right after.
  void execute(std::unique_lock<std::mutex>& lock, Job& job) {
    lock.unlock();
    {
      std::function<void()> fn = std::move(job.fn);
      run_job(fn, *job.name);
    }
    lock.lock();
    if (--*job.outstanding == 0) done_.notify_all();
  }

  std::condition_variable wake_, done_;
  std::deque<Job> jobs_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

}  // namespace

JobShare::JobShare(int threads, std::string name) : name_(std::move(name)) {
  if (!kThreadsAvailable) return;  // every job then runs where it is queued
  threads_ = std::clamp(threads, 1, kMaxPoolThreads);
  Pool& pool = Pool::get();
  std::lock_guard lock(pool.mutex);
  pool.grow_to(threads_);
}

JobShare::~JobShare() {
  wait_idle();
}

void JobShare::put(std::function<void()> job, bool front) {
  if (threads_ == 0) return run_job(job, name_);
  Pool::get().put({std::move(job), &outstanding_, &name_}, front);
}

void JobShare::queue(std::function<void()> job) {
  put(std::move(job), false);
}

void JobShare::queue_front(std::function<void()> job) {
  put(std::move(job), true);
}

void JobShare::wait_idle() {
  if (threads_ > 0) Pool::get().wait(outstanding_);
}

size_t JobShare::outstanding() const {
  if (threads_ == 0) return 0;
  std::lock_guard lock(Pool::get().mutex);
  return outstanding_;
}

int JobShare::pool_threads() {
  return kThreadsAvailable ? Pool::get().thread_count() : 0;
}

}  // namespace dd
