/*
 * Keeps the tutorial's end in the preference store: on_create reads it and hides the marker and
 * cross if it is set, and Dig sets it when called close enough to the marker.
 */
#include "digging/tutorial.hpp"

#include <glm/glm.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/prefs/preference_store.hpp"
#include "state/pref_keys.hpp"

namespace {
constexpr float kReach = 2.0f;
}

void Tutorial::on_create() {
  if (Pref::get(dd::PreferenceStore::of(engine()), Pref::DigTutorial) != 1) return;
  isDone = true;
  if (DigPoint) DigPoint->object().set_active(false);
  if (Cross) Cross->set_active(false);
}

void Tutorial::Dig() {
  if (isDone || !DigPoint) return;
  dd::Camera* cam = dd::Camera::main(engine());
  if (!cam) return;
  // The distance is taken from the main camera, not from the shovel or the hit point, and exactly
  // kReach still counts.
  if (DigPoint->distance_from(cam->transform().position()) > kReach) return;
  Pref::set(dd::PreferenceStore::of(engine()), Pref::DigTutorial, 1);
  DigPoint->set_enabled(false);
  if (Cross) Cross->set_active(false);
}
