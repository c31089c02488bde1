#pragma once
// Slider: a value between a minimum and a maximum (optionally whole numbers), shown as a bar with a
// handle and moved by the player or by code. Every change of the value (after clamping) runs the
// on_value_changed actions with the new value. Component of a UI object; main thread only.
#include <glm/glm.hpp>

#include "platform/core/event.hpp"
#include "platform/ui/ui_element.hpp"

namespace dd {

class Slider : public UiElement {
 public:
  Event<float> on_value_changed;
  bool interactable = true;
  bool show_handle = true;
  glm::vec4 fill_color{0.3f, 0.8f, 0.3f, 1.0f};
  glm::vec4 background_color{0.15f, 0.15f, 0.15f, 0.8f};

  float value() const { return value_; }
  // Clamps (and rounds for whole numbers); runs the actions when the value changed.
  void set_value(float v);
  void set_value_without_notify(float v);
  float min_value() const { return min_; }
  float max_value() const { return max_; }
  // Changing a limit clamps the value again (running the actions if that moved it).
  void set_min_value(float v);
  void set_max_value(float v);
  bool whole_numbers() const { return whole_; }
  void set_whole_numbers(bool on);
  // 0..1 between the limits (0 when they are equal).
  float normalized_value() const;
  void set_normalized_value(float t);
  // Pointer input: moves the value to where `pixel` lies across the slider's screen rect (left to
  // right). False, and nothing changes, when the slider is not interactable or not active.
  bool drag_to(const glm::vec2& pixel);

  int describe_priority() const override { return 40; }
  void describe(UiInfo& out) const override;

 private:
  float clamp(float v) const;
  void apply(float v, bool notify);
  float value_ = 0.0f, min_ = 0.0f, max_ = 1.0f;
  bool whole_ = false;
};

}  // namespace dd
