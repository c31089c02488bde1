/*
 * Keeps a material's colours and floats by name in two sorted maps and raises version_ on each
 * change, even when the value set equals the old one.
 */
#include "platform/gfx/material.hpp"

namespace dd {

namespace {
template <class Map, class V>
void put(Map& map, std::string_view key, const V& v) {
  // The maps compare transparently, so the lookup builds no std::string; one is made only when the
  // key is new.
  auto it = map.find(key);
  if (it == map.end())
    map.emplace(std::string(key), v);
  else
    it->second = v;
}
}  // namespace

void Material::set_color(std::string_view prop, const glm::vec4& c) {
  put(colors_, prop, c);
  ++version_;
}

glm::vec4 Material::get_color(std::string_view prop, const glm::vec4& fallback) const {
  auto it = colors_.find(prop);
  return it == colors_.end() ? fallback : it->second;
}

bool Material::has_color(std::string_view prop) const {
  return colors_.find(prop) != colors_.end();
}

void Material::set_float(std::string_view prop, float v) {
  put(floats_, prop, v);
  ++version_;
}

float Material::get_float(std::string_view prop, float fallback) const {
  auto it = floats_.find(prop);
  return it == floats_.end() ? fallback : it->second;
}

bool Material::has_float(std::string_view prop) const {
  return floats_.find(prop) != floats_.end();
}

// The copy begins at version 1 and not destroyed, whatever this material's state, and shares no
// property storage with it.
std::shared_ptr<Material> Material::instance() const {
  auto copy = std::make_shared<Material>(name + " (Instance)", shader);
  copy->colors_ = colors_;
  copy->floats_ = floats_;
  return copy;
}

void Material::destroy() {
  destroyed_ = true;
  colors_.clear();
  floats_.clear();
  ++version_;
}

}  // namespace dd
