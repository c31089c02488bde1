#pragma once
// SceneObject: a named node of a scene with a tag, a layer, an active flag, a parent and ordered
// children, a Transform and its components. Owned by its parent (or its Scene for roots); main thread
// only. Destruction is deferred to the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/transform.hpp"

namespace dd {

class Scene;
class Engine;

class SceneObject : public Lifetime {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  Engine& engine() const;

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool on);

  SceneObject* parent() const { return parent_; }
  size_t child_count() const { return children_.size(); }
  SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  // Moves this object under `new_parent` (nullptr: a root of its scene), keeping its world pose if asked.
  void set_parent(SceneObject* new_parent, bool keep_world = true);
  // A direct child by name, or a descendant by a path "a/b/c".
  SceneObject* find(std::string_view path) const;
  // Creates a child object.
  SceneObject* create_child(std::string child_name);
  // The path from the root: names joined by '/'.
  std::string path() const;

  template <class T, class... A>
  T* add_component(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (T* t = as<T>(c.get()); t && !c->is_destroying()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->is_destroying()) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects are searched when asked.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (T* t = get_component<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (auto& c : components_)  // no list an object: a scene search visits them all
      if (T* t = as<T>(c.get()); t && !c->is_destroying()) out.push_back(t);
    for (auto& ch : children_) ch->get_components_in_children<T>(out, include_inactive);
  }
  template <class T>
  T* get_component_in_parent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->get_component<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Deferred destruction of this object, its children and their components.
  void destroy();
  bool is_destroying() const { return destroying_; }
  // Moves this object (made a root first) into the engine's persistent scene.
  void keep_across_loads();

 private:
  friend class Engine;
  // A component as T, or nullptr. A final class has no subclass, so comparing the exact type answers
  // it: far cheaper than a cast that searches the class tree, which every miss of a lookup would pay
  // (laying out a long list asks each row's objects for their rect, canvas and layout many times).
  template <class T>
  static T* as(Component* c) {
    if constexpr (std::is_final_v<T>)
      return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
      return dynamic_cast<T*>(c);
  }
  friend class Scene;
  friend class Component;
  void attach(std::unique_ptr<Component> c);
  void update_active_in_hierarchy(bool parent_active);
  void collect_activity_changes(bool parent_active, std::vector<SceneObject*>& changed);
  void mark_destroying();

  Scene* scene_;
  Transform transform_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroying_ = false;
  bool sweep_children_ = false;  // the destroy step will drop its dead children
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::get_component() const {
  return object_->get_component<T>();
}

}  // namespace dd
