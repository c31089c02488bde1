#pragma once
// ObjectOutline: draws an outline, a silhouette or both around an object and its child renderers by
// appending two materials (a mask and a fill pass) to every renderer while enabled. For the fill pass's
// extrusion each mesh gets smoothed normals in uv channel 3, computed once per mesh per run (or taken
// precomputed from bakeKeys/bakeValues). Component of the outlined object; main thread only.
#include <glm/glm.hpp>
#include <memory>
#include <set>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/gfx/material.hpp"
#include "platform/gfx/mesh.hpp"
#include "platform/gfx/renderer.hpp"

// Smoothed normals of one mesh, one vector per vertex.
struct ListVector3 {
  std::vector<glm::vec3> data;
};

class ObjectOutline : public dd::Component {
 public:
  enum class Mode {
    OutlineAll = 0,
    OutlineVisible = 1,
    OutlineHidden = 2,
    OutlineAndSilhouette = 3,
    SilhouetteOnly = 4
  };

  // Meshes already prepared in this run. Weak entries: a mesh that is gone can never be mistaken for a
  // new one that happens to reuse its address.
  static std::set<std::weak_ptr<dd::Mesh>, std::owner_less<>> registeredMeshes;

  Mode outlineMode = Mode::OutlineAll;
  glm::vec4 outlineColor{1.0f, 1.0f, 1.0f, 1.0f};
  float outlineWidth = 2.0f;
  bool precomputeOutline = false;
  std::vector<std::shared_ptr<dd::Mesh>> bakeKeys;
  std::vector<ListVector3> bakeValues;

  std::vector<dd::Ref<dd::Renderer>> renderers;
  dd::MaterialPtr outlineMaskMaterial;
  dd::MaterialPtr outlineFillMaterial;
  bool needsUpdate = false;

  Mode OutlineMode() const { return outlineMode; }
  void OutlineMode(Mode value);
  glm::vec4 OutlineColor() const { return outlineColor; }
  void OutlineColor(const glm::vec4& value);
  float OutlineWidth() const { return outlineWidth; }
  void OutlineWidth(float value);

  // Settings edited (tools only): re-validates the precomputed lists and bakes them when asked.
  void OnValidate();

  static std::vector<glm::vec3> SmoothNormals(const dd::Mesh& mesh);
  static void CombineSubmeshes(dd::Mesh& mesh, const std::vector<dd::MaterialPtr>& materials);

 protected:
  void on_create() override;
  void on_enable() override;
  void on_disable() override;
  void on_frame() override;
  void on_destroy() override;

 private:
  void LoadSmoothNormals();
  void Bake();
  void UpdateMaterialProperties();
  // Registers `mesh`; false when it was prepared before.
  static bool Register(const std::shared_ptr<dd::Mesh>& mesh);
};
