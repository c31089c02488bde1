/*
 * Builds a template's tree under a new root inside one engine batch, in the given scene, else the
 * parent's, else the current engine's active one.
 */
#include "platform/core/template.hpp"

#include "platform/core/engine.hpp"

namespace dd {

SceneObject* instantiate(const Template& t, SceneObject* parent, Scene* scene) {
  if (!t.valid()) return nullptr;
  Engine* e = Engine::current();
  if (!scene) scene = parent ? &parent->scene() : (e ? e->active_scene() : nullptr);
  if (!scene) return nullptr;
  Engine& eng = scene->engine();
  eng.begin_batch();
  SceneObject* root = scene->create(t.name(), parent);
  t.build_into(*root);
  eng.end_batch();
  return root;
}

}  // namespace dd
