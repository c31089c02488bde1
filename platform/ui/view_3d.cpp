/*
 * Keeps one stage child and swaps the copy beneath it, turning that copy a little each frame.
 */
#include "platform/ui/view_3d.hpp"

#include <cmath>

#include "platform/core/engine.hpp"

namespace dd {

void View3D::show(const Template& t) {
  // Runs before the validity test, so an empty template leaves the view blank.
  clear();
  if (!t.valid()) return;
  if (!stage_) {
    SceneObject* s = object().create_child(kStageName);
    s->set_active(false);
    stage_ = Ref<SceneObject>(s);
  }
  shown_ = Ref<SceneObject>(instantiate(t, stage_.get()));
  shown_name_ = t.name();
  yaw_ = 0.0f;
}

void View3D::clear() {
  if (SceneObject* s = shown_.get()) s->destroy();
  shown_.reset();
  shown_name_.clear();
}

void View3D::on_frame() {
  // The wrap keeps yaw small: 350 plus 15 becomes 5.
  yaw_ = std::fmod(yaw_ + spin_speed * engine().clock().unscaled_delta(), 360.0f);
  if (SceneObject* s = shown_.get()) s->transform().set_local_euler_angles({0.0f, yaw_, 0.0f});
}

void View3D::describe(UiInfo& out) const {
  out.kind = "View3D";
  out.text = shown_name_;
}

}  // namespace dd
