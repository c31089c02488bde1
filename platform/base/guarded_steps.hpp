#pragma once
// Runs a loop of steps under one try rather than one a step. The browser build throws through
// JavaScript: every call made inside a try, or where a local's destructor would have to run on the way
// out, leaves wasm through a JavaScript trampoline, which costs more than most of the calls it wraps.
// Hot loops that must survive a throwing step (the engine's frame of every component) use this: the
// loop itself runs in a function with no cleanup, entered once inside the try and entered again past
// a step that threw.
#include <cstddef>
#include <exception>

namespace dd {
namespace detail {
// Not inlined, so its calls stay plain calls: inlined into the try they would be wrapped again.
template <class Step>
[[gnu::noinline]] void run_steps_unguarded(size_t& i, size_t n, Step& step) {
  for (; i < n; ++i) step(i);
}
}  // namespace detail

// step(i) for i in [begin, end). A step that throws is passed to failed(i, what), with what nullptr for an
// exception that is not a std::exception, and the loop goes on with the next step. `step` should keep
// no locals with destructors, for the same reason.
template <class Step, class Failed>
void run_guarded_steps(size_t begin, size_t end, Step&& step, Failed&& failed) {
  size_t i = begin;
  while (i < end) {
    try {
      detail::run_steps_unguarded(i, end, step);
    } catch (const std::exception& e) {
      failed(i, e.what());
      ++i;
    } catch (...) {
      failed(i, nullptr);
      ++i;
    }
  }
}

}  // namespace dd
