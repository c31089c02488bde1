#pragma once
// Template: a named factory that builds an object tree; instantiate() makes a fresh copy. Every
// "copy of a template object" goes through it. Templates are values owned by whoever holds them;
// main thread only.
#include <functional>
#include <memory>
#include <string>

namespace dd {

class SceneObject;
class Scene;

class Template {
 public:
  Template() = default;
  Template(std::string name, std::function<void(SceneObject&)> build)
      : name_(std::move(name)),
        build_(std::make_shared<std::function<void(SceneObject&)>>(std::move(build))) {}
  const std::string& name() const { return name_; }
  bool valid() const { return build_ && *build_; }
  void build_into(SceneObject& root) const {
    if (valid()) (*build_)(root);
  }

 private:
  std::string name_;
  std::shared_ptr<std::function<void(SceneObject&)>> build_;
};

// A new copy under `parent` (or a root of `scene`, by default the active scene). The copy's components
// get on_create/on_enable once the whole tree is built. Returns nullptr for an empty template.
SceneObject* instantiate(const Template& t, SceneObject* parent = nullptr, Scene* scene = nullptr);

}  // namespace dd
