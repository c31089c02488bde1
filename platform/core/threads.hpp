#pragma once
// Whether this build can start threads. The single-threaded browser build cannot (std::thread throws
// there), so work that would run on a thread of its own runs inline, where it is started.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/job_pool.hpp"

namespace dd {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

// Starts `fn` on a new thread; without threads runs it to the end before returning, and the thread
// handed back is not joinable.
template <class Fn>
std::thread start_thread(Fn&& fn) {
  if constexpr (kThreadsAvailable) {
    return std::thread(std::forward<Fn>(fn));
  } else {
    std::forward<Fn>(fn)();
    return {};
  }
}

// Calls fn(i) for every i in [0, n), spread over `threads` threads (the calling one among them, so
// one thread runs them all in order); returns when all are done. Each i is taken once, whichever
// thread gets to it; fn must be safe to call from several threads at once. The helpers are the
// process's worker pool (JobShare), so no thread is started or joined for it.
template <class Fn>
void parallel_for(size_t n, int threads, Fn&& fn) {
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < n;) fn(i);
  };
  const size_t helpers = std::min(n, static_cast<size_t>(std::max(threads, 1))) - (n > 0 ? 1 : 0);
  if (helpers > 0) {
    JobShare share(static_cast<int>(helpers), "parallel work");
    for (size_t h = 0; h < helpers; ++h) share.queue(run);
    run();
    share.wait_idle();
  } else {
    run();
  }
}

// Threads a load keeps busy (the calling one among them): the machine's cores but one, a few at most.
inline int load_threads() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 4);
}

}  // namespace dd
