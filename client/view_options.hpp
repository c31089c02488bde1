#pragma once
// The player's view options applied to the engine before each frame: the main camera's field of view.
// The window calls it once a frame, so a change on the settings panel shows at once. Main thread.
namespace dd {
class Engine;
}

namespace dd::client {

void apply_view_options(Engine& engine);

}  // namespace dd::client
