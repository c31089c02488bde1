/*
 * Keeps the object tree consistent while nodes are switched, moved, searched and destroyed. A
 * child is owned by its parent's list and a root by its scene's, so a move takes the owning
 * pointer out of one list and puts it in another. The effective active flag is cached in the node
 * and recomputed down the tree after a switch or a change of parent, and the engine then refreshes
 * the components of the objects that changed.
 */
#include "platform/core/scene_object.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"

namespace dd {

SceneObject::SceneObject(Scene& scene, std::string n)
    : name(std::move(n)), scene_(&scene), transform_(*this) {}

SceneObject::~SceneObject() = default;

Engine& SceneObject::engine() const {
  return scene_->engine();
}

void SceneObject::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  update_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

void SceneObject::update_active_in_hierarchy(bool parent_active) {
  // Every flag of the subtree changes first, then the hooks run in tree order: a component that wakes
  // up (an outline gathering its renderers) sees its descendants already active.
  std::vector<SceneObject*> changed;
  collect_activity_changes(parent_active, changed);
  Engine& e = engine();
  for (SceneObject* o : changed) {
    for (auto& c : o->components_) {
      if (!o->active_in_hierarchy_) e.routines().stop_owned_by(c.get());  // deactivation stops routines
      e.refresh(c.get());
    }
  }
}

void SceneObject::collect_activity_changes(bool parent_active, std::vector<SceneObject*>& changed) {
  bool now = parent_active && active_self_;
  // An unchanged result leaves the descendants' input unchanged, so the walk stops here. A child
  // that is itself switched off stays off when its parent comes on, and its subtree is left out.
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  changed.push_back(this);
  for (auto& ch : children_) ch->collect_activity_changes(now, changed);
}

void SceneObject::set_parent(SceneObject* new_parent, bool keep_world) {
  if (new_parent == parent_ || new_parent == this) return;
  for (SceneObject* p = new_parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  transform_.touch();
  // The world pose is read while the old parent still applies; with keep_world it is restored once
  // the new one is in place.
  glm::vec3 wp = transform_.position();
  glm::quat wr = transform_.rotation();
  std::unique_ptr<SceneObject> self;
  if (parent_) {
    auto& v = parent_->children_;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == this; });
    // Holding the owning pointer keeps this object alive while it is in neither list.
    self = std::move(*it);
    v.erase(it);
  } else {
    self = scene_->take_root(this);
  }
  parent_ = new_parent;
  if (new_parent) {
    if (new_parent->scene_ != scene_) {
      // Moving between scenes: the whole subtree follows.
      std::vector<SceneObject*> stack{this};
      while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->scene_ = new_parent->scene_;
        for (auto& ch : o->children_) stack.push_back(ch.get());
      }
    }
    new_parent->children_.push_back(std::move(self));
  } else {
    scene_->adopt_root(std::move(self));
  }
  if (keep_world) {
    transform_.set_position(wp);
    transform_.set_rotation(wr);
  }
  // Comes last, so that component hooks it sets off see the final parent, scene and pose.
  update_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto& ch : cur->children_)
      if (ch->name == part && !ch->destroying_) {
        next = ch.get();
        break;
      }
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  // An empty path leaves cur at this object and gives nullptr. Among live siblings of one name
  // only the first is followed, with no return to a later one if the rest of the path fails.
  return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

SceneObject* SceneObject::create_child(std::string child_name) {
  return scene_->create(std::move(child_name), this);
}

std::string SceneObject::path() const {
  std::string p = name;
  for (SceneObject* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
  return p;
}

void SceneObject::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  engine().register_component(raw);
}

void SceneObject::destroy() {
  engine().queue_destroy(this);
}

void SceneObject::mark_destroying() {
  destroying_ = true;
  // Components carry a flag of their own because the type lookups test it; what is marked stays in
  // its list but is passed over by searches.
  for (auto& c : components_) c->destroying_ = true;
  for (auto& ch : children_) ch->mark_destroying();
}

void SceneObject::keep_across_loads() {
  Scene& target = engine().persistent_scene();
  if (scene_ == &target && !parent_) return;
  // take_root finds roots only, so a child is detached first; one already in the persistent scene
  // is then done.
  if (parent_) set_parent(nullptr, true);
  if (scene_ == &target) return;
  std::unique_ptr<SceneObject> self = scene_->take_root(this);
  std::vector<SceneObject*> stack{this};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->scene_ = &target;
    for (auto& ch : o->children_) stack.push_back(ch.get());
  }
  target.adopt_root(std::move(self));
}

}  // namespace dd
