/*
 * Keeps what a renderer draws: its mesh, materials and instance placements. Shared meshes and
 * materials are handed out as they are until a caller asks for private ones, which are copied
 * once, put in the place of the shared ones and remembered. Setting a material or instance list,
 * or copying materials, moves a version number on, so a reader can tell that something changed.
 */
#include "platform/gfx/renderer.hpp"

#include <algorithm>
#include <atomic>

#include "platform/core/scene_object.hpp"

namespace dd {

MeshPtr MeshFilter::mesh() {
  // The weak owned_ keeps no copy alive; once shared_mesh is assigned another mesh this test fails
  // and that mesh is copied in turn.
  if (shared_mesh && shared_mesh == owned_.lock()) return shared_mesh;
  auto copy = shared_mesh ? std::make_shared<Mesh>(*shared_mesh) : std::make_shared<Mesh>();
  if (shared_mesh) copy->name = shared_mesh->name + " Instance";
  shared_mesh = copy;
  owned_ = copy;
  return copy;
}

void Renderer::set_shared_materials(std::vector<MaterialPtr> list) {
  materials_ = std::move(list);
  ++version_;
}

const std::vector<MaterialPtr>& Renderer::materials() {
  bool changed = false;
  for (auto& m : materials_) {
    if (!m || std::find(owned_.begin(), owned_.end(), m.get()) != owned_.end()) continue;
    m = m->instance();
    owned_.push_back(m.get());
    changed = true;
  }
  // Forget copies that are no longer on the list, so a recycled address is never mistaken for one.
  std::erase_if(owned_, [&](const Material* p) {
    return std::none_of(materials_.begin(), materials_.end(),
                        [&](const MaterialPtr& m) { return m.get() == p; });
  });
  if (changed) ++version_;
  return materials_;
}

int Renderer::submesh_for_material(size_t material_index) const {
  MeshPtr mesh = drawn_mesh();
  if (!mesh || mesh->submesh_count() == 0) return -1;
  // With 2 submeshes, materials 0, 1 and 2 give submeshes 0, 1 and 1.
  return static_cast<int>(std::min(material_index, static_cast<size_t>(mesh->submesh_count() - 1)));
}

void InstancedMeshRenderer::set_instances(std::vector<glm::mat4> placements) {
  static std::atomic<uint64_t> next_version{0};
  instances_ = std::move(placements);
  instances_version_ = ++next_version;
}

MeshPtr MeshRenderer::drawn_mesh() const {
  auto* filter = object().get_component<MeshFilter>();
  return filter ? filter->shared_mesh : nullptr;
}

}  // namespace dd
