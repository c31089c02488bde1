// The digging game "runtime-scene".
#include "platform/core/engine.hpp"
#include "scenes/build_list.hpp"

namespace scenes {

void add_game_scene(dd::Engine&) {}

}  // namespace scenes
