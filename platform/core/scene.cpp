/*
 * Holds a scene's root objects and moves whole trees in and out of that list. A new object goes to
 * its parent's children or to the roots, and the caller gets a pointer it does not own. take_root
 * and adopt_root are the two halves of a move, with the caller owning the tree in between.
 */
#include "platform/core/scene.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"

namespace dd {

Scene::Scene(Engine& engine, std::string name, int build_index)
    : engine_(engine), name_(std::move(name)), build_index_(build_index) {}

Scene::~Scene() = default;

SceneObject* Scene::create(std::string name, SceneObject* parent) {
  // The parent's scene wins over this one, which keeps a tree within one scene.
  auto o = std::make_unique<SceneObject>(parent ? parent->scene() : *this, std::move(name));
  SceneObject* raw = o.get();
  if (parent) {
    raw->parent_ = parent;
    raw->active_in_hierarchy_ = parent->active_in_hierarchy_;
    parent->children_.push_back(std::move(o));
  } else {
    roots_.push_back(std::move(o));
  }
  return raw;
}

SceneObject* Scene::find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name != head || r->is_destroying()) continue;
    if (slash == std::string_view::npos) return r.get();
    // Roots may share a name: a miss under one goes on to the next.
    if (SceneObject* o = r->find(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

std::unique_ptr<SceneObject> Scene::take_root(SceneObject* o) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == o; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<SceneObject> out = std::move(*it);
  roots_.erase(it);
  return out;
}

void Scene::drop_dead_roots() {
  std::erase_if(roots_, [](const std::unique_ptr<SceneObject>& r) { return !*r->alive_flag(); });
}

void Scene::adopt_root(std::unique_ptr<SceneObject> o) {
  roots_.push_back(std::move(o));
}

}  // namespace dd
