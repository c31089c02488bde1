#include "platform/gfx/material_library.hpp"

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"

namespace dd {

namespace {
MaterialPtr make(std::string name, std::string shader) {
  return std::make_shared<Material>(std::move(name), std::move(shader));
}
}  // namespace

MaterialLibrary::MaterialLibrary() {
  // The two outline passes: the mask marks the object's own pixels in the stencil, the fill draws the
  // extruded hull (along the smoothed normals in uv channel 3) where the mask is not set. "_ZTest"
  // holds the depth comparison number (1 never ... 4 less-equal, 5 greater ... 8 always).
  auto mask = make("OutlineMask", "outline_mask");
  mask->set_float("_ZTest", 8);
  add("Materials/OutlineMask", mask);
  auto fill = make("OutlineFill", "outline_fill");
  fill->set_color("_OutlineColor", glm::vec4(1.0f));
  fill->set_float("_ZTest", 8);
  fill->set_float("_OutlineWidth", 2);
  add("Materials/OutlineFill", fill);

  auto standard = make("Default", "standard");
  standard->set_color("_Color", glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
  standard->set_float("_Glossiness", 0.3f);
  add("Materials/Default", standard);
  auto unlit = make("Unlit", "unlit");
  unlit->set_color("_Color", glm::vec4(1.0f));
  add("Materials/Unlit", unlit);
  auto particle = make("Particle", "particle");
  particle->set_color("_Color", glm::vec4(1.0f));
  add("Materials/Particle", particle);
  auto terrain = make("Terrain", "terrain");
  terrain->set_color("_Color", glm::vec4(1.0f));
  add("Materials/Terrain", terrain);
}

MaterialLibrary& MaterialLibrary::of(Engine& engine) {
  if (auto* lib = engine.service<MaterialLibrary>()) return *lib;
  return engine.emplace_service<MaterialLibrary>();
}

MaterialPtr MaterialLibrary::load(std::string_view path) const {
  auto it = materials_.find(path);
  if (it == materials_.end()) {
    Log::warning("gfx: no material at \"" + std::string(path) + "\"");
    return nullptr;
  }
  return it->second;
}

void MaterialLibrary::add(std::string path, MaterialPtr material) {
  materials_[std::move(path)] = std::move(material);
}

}  // namespace dd
