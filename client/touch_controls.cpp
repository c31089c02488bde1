/*
 * Tracks at most one stick finger and one look finger, each claimed in down() and freed in up() or
 * reset(). motion() updates whichever role the finger holds; move() and stick() read the stick's
 * current offset, while take_look() hands over the summed drag and clears it.
 */
#include "client/touch_controls.hpp"

namespace dd::client {

void TouchControls::down(int64_t finger, glm::vec2 at, float width, bool on_widget) {
  if (on_widget) return;
  if (at.x < 0.5f * width) {
    if (stick_finger_) return;
    stick_finger_ = finger;
    // Both points start equal, so a finger that has landed but not moved asks for no walk.
    base_ = at_ = at;
  } else {
    if (look_finger_) return;
    look_finger_ = finger;
    look_last_ = at;
  }
}

void TouchControls::motion(int64_t finger, glm::vec2 at) {
  if (stick_finger_ == finger) {
    at_ = at;
  } else if (look_finger_ == finger) {
    // Adds up the steps between events, so several motions before one take_look() all count.
    look_sum_ += at - look_last_;
    look_last_ = at;
  }
}

void TouchControls::up(int64_t finger) {
  if (stick_finger_ == finger) stick_finger_.reset();
  if (look_finger_ == finger) look_finger_.reset();
}

void TouchControls::reset() {
  stick_finger_.reset();
  look_finger_.reset();
  look_sum_ = glm::vec2(0.0f);
}

glm::vec2 TouchControls::move() const {
  if (!stick_finger_) return glm::vec2(0.0f);
  // With a radius of 80, a finger 40 pixels above its landing point gives (0, 0.5). set_radius()
  // keeps the divisor at 1 or more.
  glm::vec2 d = (at_ - base_) / radius_;
  d.y = -d.y;  // the screen's y grows downwards; pushing up walks forwards
  const float len = glm::length(d);
  return len > 1.0f ? d / len : d;
}

glm::vec2 TouchControls::take_look() {
  glm::vec2 v = look_sum_;
  look_sum_ = glm::vec2(0.0f);
  return v;
}

std::optional<TouchControls::Stick> TouchControls::stick() const {
  if (!stick_finger_) return std::nullopt;
  glm::vec2 d = at_ - base_;
  const float len = glm::length(d);
  if (len > radius_) d *= radius_ / len;
  return Stick{base_, base_ + d};
}

}  // namespace dd::client
