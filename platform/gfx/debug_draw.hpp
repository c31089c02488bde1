#pragma once
// DebugDraw: coloured lines that development tools (probes, gizmos) ask to see for a while, kept as
// data for the window to draw over the scene. A line with no duration lasts until the next frame's
// input step, so it is drawn once. One per engine (DebugDraw::of), owned by it; main thread only.
#include <glm/glm.hpp>
#include <vector>

namespace dd {

class Engine;

struct DebugLine {
  glm::vec3 from{0.0f}, to{0.0f};
  glm::vec4 color{1.0f};
  double expires = 0.0;  // real time at which it goes
};

class DebugDraw {
 public:
  // The engine's lines (created, with the step that drops expired lines, on first use).
  static DebugDraw& of(Engine& engine);
  explicit DebugDraw(Engine& engine) : engine_(engine) {}

  void line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color, float seconds = 0.0f);
  const std::vector<DebugLine>& lines() const { return lines_; }
  // Drops the lines whose time is over (the frame's input step calls it).
  void prune();

 private:
  Engine& engine_;
  std::vector<DebugLine> lines_;
};

}  // namespace dd
