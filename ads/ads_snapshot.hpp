#pragma once
// The snapshot's "ads" member: whether the network started, every kind's load state, the banner slots
// with their visibility and position, and the full-screen overlay on screen. Main thread only.
#include <nlohmann/json.hpp>

namespace dd {
class Engine;
}

nlohmann::json AdsSnapshot(dd::Engine& engine);
