#pragma once
// TouchControls: walking and looking with fingers, for phones and tablets (and the window under
// --touch). A finger that lands on the left half of the screen, not on a button, is a stick: its
// offset from where it landed walks, at full speed from `radius` pixels on. A finger that lands on
// the right half drags the view. Buttons take their own fingers (the UI sees those as clicks). One
// finger per role; positions in drawable pixels. Main thread only.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>

namespace dd::client {

class TouchControls {
 public:
  // `radius`: the stick's reach in pixels (the window scales it with the screen).
  void set_radius(float radius) { radius_ = radius > 1.0f ? radius : 1.0f; }
  float radius() const { return radius_; }

  // A finger landed at `at` on a screen `width` pixels wide; `on_widget`: a button took it.
  void down(int64_t finger, glm::vec2 at, float width, bool on_widget);
  void motion(int64_t finger, glm::vec2 at);
  void up(int64_t finger);
  // Every finger lifted at once (the page hidden, a panel opened).
  void reset();

  // The walk the stick asks for: x to the right, y forwards, its length at most 1.
  glm::vec2 move() const;
  // The look fingers' drag since the last call, in pixels (x right, y down).
  glm::vec2 take_look();

  struct Stick {
    glm::vec2 base, knob;  // where the finger landed, and where the knob is drawn (within reach)
  };
  std::optional<Stick> stick() const;

 private:
  float radius_ = 80.0f;
  std::optional<int64_t> stick_finger_, look_finger_;
  glm::vec2 base_{0.0f}, at_{0.0f}, look_last_{0.0f}, look_sum_{0.0f};
};

}  // namespace dd::client
