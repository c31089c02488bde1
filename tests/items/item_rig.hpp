#pragma once
// Builders shared by the buried-item tests: an item object laid out the way the game scene lays it
// out (tagged and on the interactable layer, collider + kinematic body on the item, the model with its
// outline as child 0), and the detector with its bag widgets.
#include <glm/glm.hpp>
#include <string>

#include "items/dig_items.hpp"
#include "items/item_detect.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "render/object_outline.hpp"

namespace dd::test {

inline constexpr const char* kItemTag = "Item";

struct ItemOptions {
  std::string name = "Chest";
  glm::vec3 position{0.0f};
  float check_radius = 1.5f;
  bool collider_on = false;  // the scene's state of the item's collider before it is reached
  bool grabable = false;
  bool other = false;
};

inline DigItems* make_item(Scene& scene, const ItemOptions& o) {
  SceneObject* obj = scene.create(o.name);
  obj->tag = kItemTag;
  obj->layer = layer::Interactable;
  obj->transform().set_position(o.position);
  SceneObject* model = obj->create_child("Model");
  model->set_active(false);
  auto* outline = model->add_component<ObjectOutline>();
  outline->set_enabled(false);
  auto* box = obj->add_component<BoxCollider>();
  box->size = glm::vec3(0.6f);
  box->set_enabled(o.collider_on);
  obj->add_component<RigidBody>()->set_is_kinematic(true);
  auto* item = obj->add_component<DigItems>();
  item->ItemName = o.name;
  item->Outline = outline;
  item->checkRadius = o.check_radius;
  item->terrainLayer = layer_bit(layer::Terrain);
  item->isGrabable = o.grabable;
  item->isOtherItem = o.other;
  return item;
}

// The outline as the player would see it: switched on and on an active object.
inline bool outline_lit(const DigItems& item) {
  return item.Outline && item.Outline->enabled() && item.Outline->object().active_in_hierarchy();
}

struct DetectorRig {
  ItemDetect* detect = nullptr;
  SceneObject* grab_button = nullptr;
  Label* name = nullptr;
  Label* inform = nullptr;
  Slider* bar = nullptr;
  Label* info = nullptr;

  explicit DetectorRig(Scene& scene) {
    SceneObject* canvas = scene.create("Canvas");
    grab_button = canvas->create_child("GrabButton");
    name = canvas->create_child("ItemName")->add_component<Label>();
    inform = canvas->create_child("Inform")->add_component<Label>();
    inform->object().set_active(false);
    bar = canvas->create_child("BagBar")->add_component<Slider>();
    info = canvas->create_child("BagInfo")->add_component<Label>();
    SceneObject* eye = scene.create("Eye");
    detect = eye->add_component<ItemDetect>();
    detect->rayDistance = 10.0f;
    detect->interactLayers = layer_mask({layer::Default, layer::Interactable});
    detect->interactTag = kItemTag;
    detect->GrabButton = grab_button;
    detect->Name_Display = name;
    detect->Inform = inform;
    detect->BagBar = bar;
    detect->BagInfo = info;
  }
  void aim_at(const glm::vec3& p) { detect->transform().look_at(p); }
  bool showing_nothing() const {
    return !grab_button->active_self() && !name->object().active_self() && !detect->lit_outline();
  }
};

}  // namespace dd::test
