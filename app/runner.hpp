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
int run_game(const Options& o);

// The window's entry point, set by the client library when it is linked in: runs the game in a
// window until it closes, calling `frame` before every engine frame (false ends the run). Returns
// -1 when no window could be opened, so the caller falls back to headless.
using WindowRunner = std::function<int(Engine& engine, const Options& o, std::function<bool()> frame)>;
void set_window_runner(WindowRunner runner);

}  // namespace dd::app
