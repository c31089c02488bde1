#pragma once
// DigFeedback: tells the player what the shovel can do. The crosshair shows DigTool.CheckDig() itself
// (tinted and larger while a swing would dig), and in dig mode, while no swing can happen but the
// view meets ground within `hintReach`, a "Too far" hint says why the shovel stopped. With the energy
// spent, the shovel's own message speaks instead. A component of the game scene's HUD; main thread.
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

class DigTool;
class ShowelParticle;
namespace dd {
class Image;
class SceneObject;
class UiRect;
}  // namespace dd

class DigFeedback : public dd::Component {
 public:
  static constexpr const char* kTooFarText = "Too far";

  // ---- scene settings ----
  dd::Ref<DigTool> tool;
  dd::Ref<ShowelParticle> shovel;
  dd::Ref<dd::SceneObject> view;  // the player's eyes: the hint's ray starts there
  dd::Ref<dd::Image> crosshair;
  dd::Ref<dd::SceneObject> tooFar;  // the hint, shown and hidden
  uint32_t groundLayers = 0;
  float hintReach = 6.0f;
  glm::vec4 idleColor{1.0f, 1.0f, 1.0f, 0.8f};
  glm::vec4 digColor{0.55f, 1.0f, 0.45f, 1.0f};
  float idleSize = 8.0f, digSize = 14.0f;

  bool can_dig() const { return can_dig_; }
  bool too_far() const { return too_far_; }

 protected:
  void on_frame() override;

 private:
  bool view_meets_ground() const;
  bool can_dig_ = false;
  bool too_far_ = false;
};
