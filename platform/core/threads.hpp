#pragma once
// Whether this build can start threads. The single-threaded browser build cannot (std::thread throws
// there), so work that would run on a thread of its own runs inline, where it is started.
#include <thread>
#include <utility>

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

}  // namespace dd
