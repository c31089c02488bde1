#pragma once
// The window: opens an SDL2 window with an OpenGL 3.3 core context (SDL's offscreen driver when there
// is no display, so CI can take screenshots) and runs the game in it: events → input → `frame()` (the
// runner's step; false ends) → one engine frame at the measured frame time → drawing → swap. Runs on
// the main thread and returns the exit code, or -1 when no window or context could be made (the
// caller then plays headless). Nothing here knows the game; it draws what the engine's data holds.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dd {
class Engine;
}

namespace dd::client {

struct WindowOptions {
  int width = 1280, height = 720;
  std::string screenshot;       // PNG to write once `screenshot_after` seconds of game time passed
  double screenshot_after = 0;  // then the run ends
  std::optional<int64_t> frames;
  // The game advances in the engine's fixed steps instead of the measured time (a slow frame plays
  // as many as its time covers before it is drawn), so a scripted run plays out exactly as headless.
  bool fixed_step = false;
  // The window opens at the size the player last left it and remembers new sizes (an interactive
  // run without --size); scripted and capture runs keep the size they were given.
  bool remember_size = false;
  bool touch = false;  // touch controls whatever the pointer
};

// Calls `done` with the exit code when the window closes. Returns -1 (and never calls `done`) when no
// window could be opened, 0 otherwise; in a browser page it returns as soon as the frames are going.
int run_window(dd::Engine& engine, const WindowOptions& o, std::function<bool()> frame,
               std::function<void(int exit_code)> done);

// Whether a desktop (X11 or Wayland) is there to open a window on.
bool have_display();

}  // namespace dd::client
