#include "items/dig_items.hpp"

#include <string>

#include "frontend/sound_manager.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "render/object_outline.hpp"
#include "selling/sell_menu.hpp"  // an upward call, named in scripts/check_includes
#include "state/pref_keys.hpp"

glm::vec3 DigItems::test_centre() const {
  return transform().position() + ColliderPosition;
}

bool DigItems::covered_test_free() const {
  auto& physics = dd::PhysicsWorld::of(engine());
  if (isBoxCollider)
    return physics.overlap_box(test_centre(), ColliderSize, transform().rotation(), terrainLayer).empty();
  return !physics.check_sphere(test_centre(), checkRadius, terrainLayer);
}

bool DigItems::in_dug_out_air() {
  if (!ground_looked_up_) {
    ground_looked_up_ = true;
    ground_ = engine().find_component<dd::TerrainDigService>();
  }
  dd::TerrainDigService* ground = ground_.get();
  return ground && ground->dug_out(test_centre());
}

std::string DigItems::text_form() const {
  return object().name + " (DigItems)";
}

bool DigItems::in_open_air() const {
  auto* ground = engine().find_component<dd::TerrainDigService>();
  return !ground || ground->distance_at(test_centre()) > 0.0f;
}

bool DigItems::test_unchanged() {
  const uint64_t revision = dd::PhysicsWorld::of(engine()).revision(terrainLayer);
  const glm::vec3 centre = test_centre();
  const glm::quat rotation = transform().rotation();
  const bool same =
      tested_ && revision == tested_revision_ && centre == tested_centre_ && rotation == tested_rotation_;
  tested_ = true;
  tested_revision_ = revision;
  tested_centre_ = centre;
  tested_rotation_ = rotation;
  return same;
}

void DigItems::on_frame() {
  if (isOtherItem || isExposed) return;
  if (restoredFree) {
    // Stored as lying free: freed only over open air. Where ground still holds it (its dig was never
    // kept, or the value is wrong) a body under physics would fall through it and out of the world:
    // it stays held and counts as reached until its test finds it free.
    restoredFree = false;
    if (covered_test_free() && in_open_air()) {
      set_kinematic(false);
      isGrabable = true;
    } else {
      store_phase(kReached);
    }
  }
  if (!isAppear) {
    // Reached when the dug surface passes through the test volume, or when one dig swallowed the
    // volume whole (it then lies in dug-out air; natural air reaches nothing). Exposed a frame later.
    // Until the terrain or the item changes, a hidden item stays hidden: 44 items resting in untouched
    // ground ask nothing of the physics.
    if (test_unchanged()) return;
    if (covered_test_free() && !in_dug_out_air()) return;  // deep in the ground, or never near it
    isAppear = true;
    tested_ = false;  // a volume swallowed whole tested free: the reached step tests again
    store_phase(kReached);
    set_model_active(true);
    enable_collider();
    return;
  }
  // Reached last frame and not yet free: the same ground gives the same answer.
  const bool free = !test_unchanged() && covered_test_free();
  if (ItemName == "Gold Bar") log_box_contacts(free);
  if (!free) return;
  set_kinematic(false);
  isGrabable = true;
  isExposed = true;
  store_phase(kExposed);
  if (SoundManager::Instance && FindSting) SoundManager::Instance->PlayEffect(FindSting);
}

void DigItems::SetData(int id, int val) {
  ID = id;
  rb = get_component<dd::RigidBody>();
  switch (val) {
    case kExposed:
      // Held until the first frame has seen what lies around it.
      set_model_active(true);
      enable_collider();
      set_kinematic(true);
      isGrabable = false;
      restoredFree = true;
      break;
    case kReached:
      set_model_active(true);
      enable_collider();
      set_kinematic(true);
      isGrabable = false;
      break;
    case kHidden:
      set_model_active(false);
      set_kinematic(true);
      isGrabable = false;
      break;
    default:
      return;
  }
  phase_ = val;
}

void DigItems::PickItem() {
  if (isOtherItem) {
    OtherInteract.invoke();
    return;
  }
  if (SellMenu* sell = SellMenu::instance.get())
    sell->PickItem(ItemName);
  else
    dd::Log::warning("Items: no sell panel; " + ItemName + " is picked up unrecorded");
  store_phase(kPicked);
  object().set_active(false);
}

bool DigItems::ViewHint(bool val) {
  ObjectOutline* outline = Outline.get();
  if (outline) outline->set_enabled(val);
  if (dd::IndicatorMarker* m = HintMarker.get())
    m->set_enabled(val && !(isAppear || isExposed || isGrabable));
  if (isAppear || isExposed || isGrabable) return false;
  dd::Log::line("Off Items");
  if (outline) outline->object().set_active(val);
  return true;
}

void DigItems::store_phase(int val) {
  phase_ = val;
  dd::PreferenceStore::of(engine()).set_int(Pref::Item(ID), val);
}

void DigItems::log_box_contacts(bool free) const {
  auto hits = dd::PhysicsWorld::of(engine()).overlap_box(test_centre(), ColliderSize, transform().rotation(),
                                                         terrainLayer);
  for (dd::Collider* c : hits) dd::Log::line(std::string(free ? "True" : "False") + "   " + c->object().name);
}

void DigItems::set_model_active(bool on) const {
  if (dd::SceneObject* model = object().child(0)) model->set_active(on);
}

void DigItems::enable_collider() const {
  if (auto* c = get_component<dd::Collider>()) c->set_enabled(true);
}

void DigItems::set_kinematic(bool on) {
  // An item that no registry restored still has a body to release.
  if (!rb) rb = get_component<dd::RigidBody>();
  if (dd::RigidBody* body = rb.get()) body->set_is_kinematic(on);
}
