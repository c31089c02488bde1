#pragma once
// Renderer components, as data for the window: MeshFilter holds the mesh an object shows, MeshRenderer
// draws it with a material list, SkinnedMeshRenderer carries its own mesh, InstancedMeshRenderer draws
// one mesh at many placements in one go. Material i draws submesh i;
// a material beyond the mesh's submesh count draws the last submesh again (extra passes such as an
// outline rely on this). Components of their object; main thread only.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/gfx/material.hpp"
#include "platform/gfx/mesh.hpp"

namespace dd {

using MeshPtr = std::shared_ptr<Mesh>;

class MeshFilter : public Component {
 public:
  // The mesh as shared with every other user of it.
  MeshPtr shared_mesh;
  // This filter's own copy of the mesh, made from the shared one on first access.
  MeshPtr mesh();

 private:
  std::weak_ptr<Mesh> owned_;
};

class Renderer : public Component {
 public:
  // The material list as set, shared with whoever else holds those materials.
  const std::vector<MaterialPtr>& shared_materials() const { return materials_; }
  void set_shared_materials(std::vector<MaterialPtr> list);
  MaterialPtr shared_material() const { return materials_.empty() ? nullptr : materials_.front(); }
  void set_shared_material(MaterialPtr m) { set_shared_materials({std::move(m)}); }
  // The material list with every entry replaced by this renderer's own instance copy (made on first
  // access, then kept), so changing one changes this renderer only.
  const std::vector<MaterialPtr>& materials();
  // Sets the material list as given (no copies are made).
  void set_materials(std::vector<MaterialPtr> list) { set_shared_materials(std::move(list)); }

  // The mesh this renderer draws (nullptr when it has none).
  virtual MeshPtr drawn_mesh() const = 0;
  // The submesh material `material_index` draws, or -1 when there is nothing to draw.
  int submesh_for_material(size_t material_index) const;

  bool cast_shadows = true;
  uint64_t version() const { return version_; }

 private:
  std::vector<MaterialPtr> materials_;
  std::vector<const Material*> owned_;  // instance copies this renderer made
  uint64_t version_ = 1;
};

class MeshRenderer : public Renderer {
 public:
  MeshPtr drawn_mesh() const override;
};

class SkinnedMeshRenderer : public Renderer {
 public:
  MeshPtr shared_mesh;
  MeshPtr drawn_mesh() const override { return shared_mesh; }
};

// One mesh drawn at many placements (trees, grass, fence posts) in one draw per material. Each
// placement is a transform relative to the object. Nothing collides with them: they are looks only.
class InstancedMeshRenderer : public Renderer {
 public:
  MeshPtr mesh;
  MeshPtr drawn_mesh() const override { return mesh; }

  const std::vector<glm::mat4>& instances() const { return instances_; }
  void set_instances(std::vector<glm::mat4> placements);
  // Changes with every set_instances and is never the same for two renderers, so the window knows
  // when to upload them again.
  uint64_t instances_version() const { return instances_version_; }

 private:
  std::vector<glm::mat4> instances_;
  uint64_t instances_version_ = 0;
};

}  // namespace dd
