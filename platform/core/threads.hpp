#pragma once
// Whether this build can start threads. The single-threaded browser build cannot (std::thread throws
// there), so work that would run on a thread of its own runs inline, where it is started.
#include <atomic>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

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
// thread gets to it; fn must be safe to call from several threads at once.
template <class Fn>
void parallel_for(size_t n, int threads, Fn&& fn) {
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < n;) fn(i);
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads && static_cast<size_t>(t) < n; ++t) helpers.push_back(start_thread(run));
  run();
  for (auto& h : helpers)
    if (h.joinable()) h.join();
}

}  // namespace dd
