#pragma once
// The game run: sets the engine up from the options (data folder, seed, log file, local ad network,
// consent, reachability), registers the scenes and plays headless — idle, a scenario, or the bot —
// or hands the engine to the window. Returns the process exit code.
#include <functional>

#include "app/options.hpp"

namespace dd {
class Engine;
}

namespace dd::app {

// Applies the options to a new engine's services. False with a message when a setting is bad.
bool configure_engine(Engine& engine, const Options& o, std::string* error);
// Natively returns when the run is over. In a browser page it returns once the frames are going;
// the run then ends when the page goes.
int run_game(const Options& o);

// The window's entry point, set by the client library when it is linked in: runs the game in a
// window until it closes, calling `frame` before every engine frame (false ends the run), then
// `done` with the exit code. Returns -1 when no window could be opened (the caller falls back to
// headless), 0 otherwise. In a browser page it returns as soon as the frames are set going.
using WindowRunner = std::function<int(Engine& engine, const Options& o, std::function<bool()> frame,
                                       std::function<void(int exit_code)> done)>;
void set_window_runner(WindowRunner runner);

}  // namespace dd::app
