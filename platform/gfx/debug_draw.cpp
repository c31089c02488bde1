#include "platform/gfx/debug_draw.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"

namespace dd {

DebugDraw& DebugDraw::of(Engine& engine) {
  if (auto* d = engine.service<DebugDraw>()) return *d;
  auto& d = engine.emplace_service<DebugDraw>(engine);
  engine.add_phase_hook(FramePhase::InputPoll, [&d] { d.prune(); });
  return d;
}

void DebugDraw::line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color, float seconds) {
  lines_.push_back({from, to, color, engine_.clock().real_now() + std::max(0.0f, seconds)});
}

void DebugDraw::prune() {
  // The clock has already moved on to this frame, so a line with no duration is gone now.
  const double now = engine_.clock().real_now();
  std::erase_if(lines_, [now](const DebugLine& l) { return l.expires < now; });
}

}  // namespace dd
