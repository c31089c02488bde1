#pragma once
// View3D: shows a 3D object inside the UI, such as the model of the chosen shop entry. show() builds a
// fresh copy of a Template under the view's own stage object, which stays inactive so the copy's
// components never run in the world; the window draws the stage's renderers into the view's rect with
// the view's own camera settings. Component of a UI object; main thread only.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/ref.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/template.hpp"
#include "platform/ui/ui_element.hpp"

namespace dd {

class View3D : public UiElement {
 public:
  static constexpr const char* kStageName = "View3D Stage";

  float camera_distance = 3.0f;
  float camera_pitch = 15.0f;  // degrees, looking down
  float field_of_view = 35.0f;
  float spin_speed = 30.0f;  // degrees per second of real time around the vertical axis
  glm::vec4 background{0.0f, 0.0f, 0.0f, 0.0f};

  // Replaces what the view shows with a fresh copy of `t` (nothing for an empty template).
  void show(const Template& t);
  void clear();
  // The copy being shown, or nullptr.
  SceneObject* shown() const { return shown_.get(); }
  const std::string& shown_name() const { return shown_name_; }
  // The inactive object the copy lives under (created on first show).
  SceneObject* stage() const { return stage_.get(); }
  float yaw() const { return yaw_; }

  int describe_priority() const override { return 20; }
  void describe(UiInfo& out) const override;

 protected:
  void on_frame() override;

 private:
  Ref<SceneObject> stage_;
  Ref<SceneObject> shown_;
  std::string shown_name_;
  float yaw_ = 0.0f;
};

}  // namespace dd
