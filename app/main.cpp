// Placeholder entry point until the scenes exist: runs the engine headless on a small scene.
#include <cstdio>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

int main() {
  dd::Engine engine;
  engine.scenes().add({"Placeholder", [](dd::Scene& s) { s.create("Camera"); }, nullptr});
  engine.scenes().load(0);
  engine.run_frames(60);
  dd::Log::line("digdeep: headless placeholder scene ran 60 frames; the game scenes are not built yet");
  return 0;
}
