#include "scenes/detectable.hpp"

#include <algorithm>

#include "items/dig_items.hpp"
#include "platform/audio/clip_synth.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "render/object_outline.hpp"
#include "scenes/player.hpp"

namespace scenes {

namespace {
const glm::vec4 kOutlineColour{1.0f, 0.86f, 0.25f, 1.0f};
// The thinnest a detectable thing's collider may be: a coin-thin box moves further in one physics step
// of a short fall than it is thick, and drops through the dug ground's triangles.
constexpr float kMinColliderThickness = 0.2f;
}  // namespace

DigItems* detectable(dd::SceneObject* parent, const std::string& name, glm::vec3 position, float yaw,
                     glm::vec3 size, const std::function<void(dd::SceneObject*)>& build_model) {
  dd::SceneObject* o = parent->create_child(name);
  o->tag = kItemTag;
  o->layer = dd::layer::Interactable;
  o->transform().set_position(position);
  o->transform().set_local_euler_angles({0.0f, yaw, 0.0f});
  dd::SceneObject* holder = o->create_child("Model");
  holder->layer = dd::layer::Interactable;
  if (build_model) build_model(holder);
  auto* outline = holder->add_component<ObjectOutline>();
  outline->OutlineColor(kOutlineColour);
  outline->OutlineWidth(4.0f);
  outline->set_enabled(false);
  auto* box = o->add_component<dd::BoxCollider>();
  box->size = glm::max(size, glm::vec3(kMinColliderThickness));
  auto* body = o->add_component<dd::RigidBody>();
  body->set_mass(std::max(0.5f, 8.0f * size.x * size.y * size.z));
  body->set_is_kinematic(true);
  auto* item = o->add_component<DigItems>();
  item->ItemName = name;
  item->Outline = outline;
  item->terrainLayer = dd::layer_bit(dd::layer::Terrain);
  item->FindSting = dd::ClipLibrary::of(o->scene().engine()).get("find");
  // The hint viewer's marker: over the item while it shows it, at the screen's edge when it is behind
  // the player, with the distance, so a hint can be followed from anywhere on the field.
  auto* marker = o->add_component<dd::IndicatorMarker>();
  marker->color = kOutlineColour;
  marker->set_enabled(false);
  item->HintMarker = marker;
  return item;
}

}  // namespace scenes
