#pragma once
// Scene: the root objects of one loaded scene. Owned by the Engine (the active scene and the persistent
// scene that holds objects kept across loads); main thread only.
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene_object.hpp"

namespace dd {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name, int build_index);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int build_index() const { return build_index_; }
  Engine& engine() const { return engine_; }

  SceneObject* create(std::string name, SceneObject* parent = nullptr);
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // A root by name, or a path "root/child/...".
  SceneObject* find(std::string_view path) const;

  template <class T>
  T* find_component(bool include_inactive = false) const {
    for (auto& r : roots_)
      if (T* t = r->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> find_components(bool include_inactive = false) const {
    std::vector<T*> out;
    for (auto& r : roots_) r->get_components_in_children<T>(out, include_inactive);
    return out;
  }

  // Data prepared off the main thread for this scene's builder (see SceneManager); empty otherwise.
  std::any& prepared() { return prepared_; }

 private:
  friend class SceneObject;
  friend class Engine;
  std::unique_ptr<SceneObject> take_root(SceneObject* o);
  void adopt_root(std::unique_ptr<SceneObject> o);
  void drop_dead_roots();  // roots the destroy step has just destroyed

  Engine& engine_;
  std::string name_;
  int build_index_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::any prepared_;
};

}  // namespace dd
