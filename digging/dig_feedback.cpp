/*
 * Turns the dig state into on-screen cues each frame: the crosshair's colour and size, and a hint
 * for ground in view but out of digging reach. A missing tool or shovel counts as no.
 */
#include "digging/dig_feedback.hpp"

#include "digging/dig_tool.hpp"
#include "digging/showel_particle.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"

bool DigFeedback::view_meets_ground() const {
  const dd::SceneObject* eyes = view.get();
  if (!eyes) return false;
  const dd::Transform& t = eyes->transform();
  return dd::PhysicsWorld::of(engine())
      .raycast(t.position(), t.forward(), hintReach, groundLayers)
      .has_value();
}

void DigFeedback::on_frame() {
  DigTool* t = tool.get();
  can_dig_ = t && t->CheckDig();
  if (dd::Image* c = crosshair.get()) {
    c->color = can_dig_ ? digColor : idleColor;
    if (auto* r = c->get_component<dd::UiRect>()) {
      const float s = can_dig_ ? digSize : idleSize;
      r->size = {s, s};
    }
  }
  const ShowelParticle* s = shovel.get();
  // Needs this frame's can_dig_, so it follows the tool check; the ray comes last and is cast only
  // when the cheaper conditions hold.
  too_far_ = s && s->dig_mode() && s->energy() > 0.0f && !can_dig_ && view_meets_ground();
  if (dd::SceneObject* hint = tooFar.get(); hint && hint->active_self() != too_far_)
    hint->set_active(too_far_);
}
