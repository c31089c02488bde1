/*
 * Drives a frame callback until it returns false, then calls the completion callback if there is
 * one. In a browser page both are parked in a global slot that the browser's per-frame callback
 * reads, while elsewhere a blocking loop calls them directly. Page visibility reaches its handler
 * through an exported C function and a second global.
 */
#include "platform/core/main_loop.hpp"

#include <cstdlib>
#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace dd {

#ifdef __EMSCRIPTEN__
namespace {
struct BrowserLoop {
  std::function<bool()> frame;
  std::function<void()> done;
};
std::unique_ptr<BrowserLoop> g_loop;
std::function<void(bool)> g_visibility;

void browser_frame() {
  if (!g_loop) return;
  if (g_loop->frame()) return;
  // Cancelled before `done` runs: a loop started from there would otherwise meet this one still
  // registered.
  emscripten_cancel_main_loop();
  auto loop = std::move(g_loop);  // `done` may start another loop
  if (loop->done) loop->done();
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void dd_web_page_visible(int visible) {
  if (g_visibility) g_visibility(visible != 0);
}

bool display_available() {
  return main_loop_returns_early();
}

void on_page_visibility(std::function<void(bool)> handler) {
  g_visibility = std::move(handler);
}

bool main_loop_returns_early() {
  return EM_ASM_INT({ return typeof window != 'undefined' && typeof document != 'undefined'; }) != 0;
}

void run_main_loop(std::function<bool()> frame, std::function<void()> done) {
  // Decided at run time, since the same Emscripten build can also run where there is no window or
  // document.
  if (!main_loop_returns_early()) {
    while (frame()) {
    }
    if (done) done();
    return;
  }
  g_loop = std::make_unique<BrowserLoop>(BrowserLoop{std::move(frame), std::move(done)});
  // 0 fps: paced by requestAnimationFrame. No simulated infinite loop: the caller returns normally.
  emscripten_set_main_loop(browser_frame, 0, 0);
}
#else
bool main_loop_returns_early() {
  return false;
}

void on_page_visibility(std::function<void(bool)>) {}

bool display_available() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

void run_main_loop(std::function<bool()> frame, std::function<void()> done) {
  while (frame()) {
  }
  if (done) done();
}
#endif

}  // namespace dd
