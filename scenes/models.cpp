#include "scenes/models.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/material_library.hpp"
#include "platform/gfx/primitives.hpp"
#include "platform/gfx/renderer.hpp"

namespace scenes {

dd::MeshRenderer* model_part(dd::SceneObject* parent, const std::string& name, std::shared_ptr<dd::Mesh> mesh,
                             glm::vec4 colour, glm::vec3 local_position) {
  dd::SceneObject* o = parent->create_child(name);
  o->layer = parent->layer;
  o->transform().set_local_position(local_position);
  o->add_component<dd::MeshFilter>()->shared_mesh = std::move(mesh);
  auto* r = o->add_component<dd::MeshRenderer>();
  dd::MaterialPtr base = dd::MaterialLibrary::of(parent->scene().engine()).load("Materials/Default");
  dd::MaterialPtr m = base ? base->instance() : std::make_shared<dd::Material>(name, "Standard");
  m->set_color("_Color", colour);
  r->set_shared_material(m);
  return r;
}

void add_item_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  switch (kind.shape) {
    case ItemShape::Cube:
      model_part(model, "Body", dd::make_cube(s), kind.colour);
      break;
    case ItemShape::Sphere:
      model_part(model, "Body", dd::make_sphere(0.5f * std::max({s.x, s.y, s.z})), kind.colour);
      break;
    case ItemShape::Cylinder:
      model_part(model, "Body", dd::make_cylinder(0.5f * s.x, s.y), kind.colour);
      break;
    case ItemShape::Capsule:
      model_part(model, "Body", dd::make_capsule(0.5f * s.x, s.y), kind.colour);
      break;
    case ItemShape::Cone:
      model_part(model, "Body", dd::make_cone(0.5f * s.x, s.y), kind.colour);
      break;
  }
}

dd::SceneObject* shovel_model(dd::SceneObject* parent, int level, const std::string& name) {
  static const glm::vec4 kMetals[] = {{0.45f, 0.45f, 0.47f, 1.0f},
                                      {0.6f, 0.62f, 0.66f, 1.0f},
                                      {0.72f, 0.5f, 0.3f, 1.0f},
                                      {0.3f, 0.55f, 0.75f, 1.0f},
                                      {0.95f, 0.78f, 0.25f, 1.0f}};
  const int i = std::clamp(level, 1, 5) - 1;
  dd::SceneObject* root = parent->create_child(name);
  root->layer = parent->layer;
  const float blade = 0.16f + 0.03f * static_cast<float>(i);
  dd::MeshRenderer* handle = model_part(root, "Handle", dd::make_cylinder(0.022f, 0.75f),
                                        {0.55f, 0.36f, 0.18f, 1.0f}, {0, 0, -0.1f});
  handle->object().transform().set_local_euler_angles({90.0f, 0.0f, 0.0f});  // along +z
  model_part(root, "Grip", dd::make_cube({0.14f, 0.04f, 0.04f}), {0.2f, 0.2f, 0.2f, 1.0f}, {0, 0, -0.48f});
  model_part(root, "Blade", dd::make_cube({blade, 0.02f, blade * 1.2f}), kMetals[i],
             {0, 0, 0.28f + blade * 0.6f});
  return root;
}

}  // namespace scenes
