#pragma once
// JobShare: one user's share of the process's worker threads (the terrain's edits and meshing, a
// scene's preparation, a load's parallel_for). The threads start the first time a share asks for
// them and stay until the process ends, so a scene change neither starts nor joins any: in the
// browser a new thread needs a web worker that arrives only after the page's main thread has
// yielded, and a join there blocks the page. There only a share made on the main thread adds
// threads; one made on a worker uses those there are.
//
// The jobs of every share go into one queue and run in the order queued (several at once);
// wait_idle() waits for this share's own jobs only, and runs those no thread has started yet on the
// waiting thread instead of waking one for them. Queue and wait from one thread (the share owner's);
// a job runs on a pool thread or on that thread while it waits, so a job must not assume which.
// Where threads are unavailable (the single-threaded browser build) a job runs at once, inside
// queue().
#include <cstddef>
#include <functional>
#include <string>

namespace dd {

class JobShare {
 public:
  // `threads`: how many threads this share's work can keep busy; the pool grows to the most any
  // share has asked for, and a share's jobs run on whichever are free. `name` starts the warning
  // logged for a job that throws.
  JobShare(int threads, std::string name);
  // Waits for this share's jobs first.
  ~JobShare();
  JobShare(const JobShare&) = delete;
  JobShare& operator=(const JobShare&) = delete;

  void queue(std::function<void()> job);
  // Ahead of everything queued (help for work the main thread is waiting on).
  void queue_front(std::function<void()> job);
  void wait_idle();
  // This share's jobs queued or running.
  size_t outstanding() const;
  // The threads this share asked for (0 without threads).
  int thread_count() const { return threads_; }
  // Threads the process has started for all shares so far.
  static int pool_threads();

 private:
  void put(std::function<void()> job, bool front);
  int threads_ = 0;
  std::string name_;
  size_t outstanding_ = 0;  // guarded by the pool's mutex
};

}  // namespace dd
