#pragma once
// InstanceCache: the GPU side of each instanced renderer: its placements in a buffer and a vertex
// array that reads the mesh's own buffers plus one placement per instance, with the bounds of every
// placement together (in the object's space) for culling. Uploaded again only when the placements or
// the mesh changed; entries not drawn for a while are freed by sweep(). Owned by the renderer; main
// thread with the GL context current.
#include <epoxy/gl.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "client/gl/mesh_cache.hpp"

namespace dd {
class InstancedMeshRenderer;
}

namespace dd::client {

class Frustum;

// Which of a renderer's placements a pass draws: the view's, or the shadow map's.
enum class InstanceSet { View, Shadow };

struct GpuInstances {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
  // Placements a pass draws (see InstanceCache::select), in vertex arrays of their own beside the
  // one of every placement. Two of them, written in turn and only when the choice changed: a software
  // driver waits for the frame still in flight before it overwrites a buffer that frame reads.
  struct Chosen {
    GLuint vaos[2] = {0, 0}, vbos[2] = {0, 0};
    int slot = 0;
    GLuint vao = 0;  // the one the last choice is in
    GLsizei count = 0;
    std::vector<uint32_t> ids;  // which placements it holds
  };
  Chosen view, shadow;
  // Every placement's copy of the mesh, placed, in one mesh of their own (see
  // InstanceCache::merge_placements), neighbours next to each other: slot k holds placement
  // merged_order[k]. The view and the shadow map then draw runs of slots from it: first slot and count.
  std::shared_ptr<Mesh> merged;
  std::vector<uint32_t> merged_order;
  std::vector<glm::uvec2> view_runs, shadow_runs;
  std::vector<glm::vec4> spheres;                // each placement's bounding sphere: centre and radius
  glm::vec3 bounds_min{0.0f}, bounds_max{0.0f};  // of the mesh at every placement
  const GpuMesh* mesh = nullptr;
  uint64_t mesh_version = 0, instances_version = 0;
  uint64_t used = 0;  // the frame it was last asked for
};

class InstanceCache {
 public:
  InstanceCache() = default;
  ~InstanceCache();
  InstanceCache(const InstanceCache&) = delete;
  InstanceCache& operator=(const InstanceCache&) = delete;

  // The placements of `r` drawing `mesh` (its GPU copy); nullptr when it has none.
  const GpuInstances* get(const InstancedMeshRenderer& r, const GpuMesh& mesh, uint64_t frame);
  // Puts into the entry's arrays for `set` the placements of `r` (placed under `model`) that a view
  // from `eye` shows: inside `frustum` and at least `min_pixels` across, where an object one metre
  // across at one metre is `pixels_per_radian` pixels (0: any size); returns how many. Far grass and
  // flowers are a pixel or two and cost the rasteriser as much as near ones, and the shadow map's box
  // holds a small part of the land's trees.
  GLsizei select(const InstancedMeshRenderer& r, const glm::mat4& model, const Frustum& frustum,
                 const glm::vec3& eye, float pixels_per_radian, float min_pixels, InstanceSet set);
  // Frees the entries not asked for since `frame`.
  void sweep(uint64_t frame);
  // Whether the passes draw placements from merged copies (GpuInstances::merged) instead of
  // instances. A software driver (SwiftShader, the browsers' WebGL without a GPU) sets up each
  // instance as a draw of its own, which for a tuft of grass costs far more than its few vertices;
  // a hardware one draws instances for nearly nothing. Takes effect as entries are built.
  void merge_placements(bool on) { merge_ = on; }
  bool merges_placements() const { return merge_; }

 private:
  static void release(GpuInstances& g);
  static void build_merged(const Mesh& mesh, const std::vector<glm::mat4>& placed, GpuInstances& g);
  // A pass's runs of merged slots: the chosen placements, with those between them that lie outside
  // its view (they cost only their vertices) where that spares a draw.
  static void choose_runs(const GpuInstances& g, const std::vector<uint8_t>& state,
                          std::vector<glm::uvec2>& runs);
  // Keyed by renderer; a renderer's placements version is unique across renderers, so an entry left
  // by a destroyed renderer is never taken for a new one at the same address.
  std::unordered_map<const InstancedMeshRenderer*, GpuInstances> entries_;
  std::vector<glm::mat4> chosen_;
  std::vector<uint32_t> chosen_ids_;
  // Each placement's part in the view: chosen, outside it, or in it but too small to draw.
  enum : uint8_t { kChosen, kOutside, kTooSmall };
  std::vector<uint8_t> state_;
#ifdef __EMSCRIPTEN__
  bool merge_ = true;
#else
  bool merge_ = false;
#endif
};

}  // namespace dd::client
