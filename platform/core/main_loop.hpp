#pragma once
// The frame loop's driver. On a desktop and under node it is a plain loop. In a browser page the
// browser drives the frames (one per animation frame), since a page that never returns to the browser
// shows nothing: there run_main_loop returns at once and `frame` and `done` run later, so whatever they
// use must live on the heap, not on the caller's stack.
#include <functional>

namespace dd {

// Calls `frame` once a frame until it returns false, then `done`.
void run_main_loop(std::function<bool()> frame, std::function<void()> done);
// True where run_main_loop returns before the loop has ended.
bool main_loop_returns_early();

// Whether a window can be shown: a display on a desktop, always in a browser page.
bool display_available();

// Called when the page is hidden (false) or shown again (true): a phone's app going to the
// background and coming back. Frames stop while the page is hidden, so this runs outside them, at the
// moment it happens. Never called outside a browser page. One handler; an empty one removes it.
void on_page_visibility(std::function<void(bool visible)> handler);

}  // namespace dd
