#pragma once
// Builders shared by the buried-item tests: an item laid out by the game's own builder
// (scenes::detectable) under an "Items" root as the game scene has it, and the detector with the
// game's bag and detector HUD.
#include <glm/glm.hpp>
#include <string>

#include "items/dig_items.hpp"
#include "items/item_detect.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "render/object_outline.hpp"
#include "scenes/detectable.hpp"
#include "scenes/hud.hpp"
#include "scenes/player.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/ui_paths.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {

using scenes::kItemTag;

struct ItemOptions {
  std::string name = "Chest";
  glm::vec3 position{0.0f};
  float check_radius = 1.5f;
  bool collider_on = false;  // the scene's state of the item's collider before it is reached
  bool grabable = false;
  bool other = false;
};

inline DigItems* make_item(Scene& scene, const ItemOptions& o) {
  SceneObject* root = scene.find("Items");
  if (!root) root = scene.create("Items");
  DigItems* item = scenes::detectable(root, o.name, o.position, 0.0f, glm::vec3(0.6f), nullptr);
  item->object().child(0)->set_active(false);
  item->get_component<BoxCollider>()->set_enabled(o.collider_on);
  item->checkRadius = o.check_radius;
  item->isGrabable = o.grabable;
  item->isOtherItem = o.other;
  return item;
}

// The state an item keeps under "Item<id>", -1 while it has none.
inline int stored(TestEngine& te, int id) {
  return PreferenceStore::of(*te).get_int("Item" + std::to_string(id), -1);
}

// The outline as the player would see it: switched on and on an active object.
inline bool outline_lit(const DigItems& item) {
  return item.Outline && item.Outline->enabled() && item.Outline->object().active_in_hierarchy();
}

// A detector with the game's bag and detector widgets: on an "Eye" of its own that a test aims, or
// the given one (the player's) with its widgets on the given canvas.
struct DetectorRig {
  ItemDetect* detect = nullptr;
  SceneObject* grab_button = nullptr;
  Label* name = nullptr;
  Label* inform = nullptr;
  Slider* bar = nullptr;
  Label* info = nullptr;

  explicit DetectorRig(Scene& scene) {
    SceneObject* ui = scenes::canvas(scene, scenes::ui_path::kCanvas);
    ItemDetect* eye = scenes::add_item_detect(scene.create("Eye"));
    eye->rayDistance = 10.0f;  // the tests' items stand five metres off
    build(ui, eye);
  }
  DetectorRig(SceneObject* ui, ItemDetect* existing) { build(ui, existing); }

  void aim_at(const glm::vec3& p) { detect->transform().look_at(p); }
  bool showing_nothing() const {
    return !grab_button->active_self() && !name->object().active_self() && !detect->lit_outline();
  }

 private:
  void build(SceneObject* ui, ItemDetect* d) {
    detect = d;
    const scenes::BagHud bag = scenes::build_bag_hud(ui, detect);
    bar = bag.bar;
    info = bag.info;
    const scenes::DetectorHud found = scenes::build_detector_hud(ui, detect);
    grab_button = found.grab_button;
    name = found.name;
    inform = found.inform;
  }
};

}  // namespace dd::test
