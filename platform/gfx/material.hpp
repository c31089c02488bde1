#pragma once
// Material: how a renderer draws one submesh, as data: a name, a shader name, and colour and float
// properties by name (the window maps them onto its shader uniforms). Shared through
// std::shared_ptr; instance() makes the independent copy a renderer or component owns. Main thread
// only; `version` grows with every change so the window knows when to re-read.
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace dd {

class Material {
 public:
  Material() = default;
  Material(std::string name, std::string shader) : name(std::move(name)), shader(std::move(shader)) {}

  std::string name;
  std::string shader;

  void set_color(std::string_view prop, const glm::vec4& c);
  // The colour, or `fallback` when the property was never set.
  glm::vec4 get_color(std::string_view prop, const glm::vec4& fallback = glm::vec4(1.0f)) const;
  bool has_color(std::string_view prop) const;
  void set_float(std::string_view prop, float v);
  float get_float(std::string_view prop, float fallback = 0.0f) const;
  bool has_float(std::string_view prop) const;
  const std::map<std::string, glm::vec4, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

  // A fresh copy with the same shader and properties, named "<name> (Instance)".
  std::shared_ptr<Material> instance() const;

  // Releases the material: it keeps no properties and renderers skip it from now on.
  void destroy();
  bool destroyed() const { return destroyed_; }

  uint64_t version() const { return version_; }

 private:
  std::map<std::string, glm::vec4, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  bool destroyed_ = false;
  uint64_t version_ = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace dd
