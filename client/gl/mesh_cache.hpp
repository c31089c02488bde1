#pragma once
// MeshCache: the GPU copies of the meshes being drawn (a vertex array with its buffers, one index
// range per submesh, and the mesh's bounds), keyed by mesh identity and uploaded again only when the
// mesh's version changed, as a dug terrain chunk's does. Entries of meshes that no longer exist are
// freed by sweep(). Owned by the renderer; main thread with the GL context current.
#include <epoxy/gl.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gfx/mesh.hpp"

namespace dd::client {

// Vertex attribute locations every shader of the renderer uses.
namespace attr {
inline constexpr GLuint Position = 0, Normal = 1, Uv0 = 2, Uv1 = 3, Uv2 = 4, Uv3 = 5, Uv4 = 6, Tangent = 7,
                        Color = 8;
// The four columns of an instance's matrix (instanced draws only).
inline constexpr GLuint Instance = 9;
}

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  struct Range {
    GLsizei offset = 0, count = 0;  // in indices
  };
  std::vector<Range> submeshes;
  glm::vec3 bounds_min{0.0f}, bounds_max{0.0f};
  uint64_t version = 0;
  bool has_uv3 = false;
};

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The GPU copy of `mesh`, uploaded first when it is new or changed; nullptr for an empty mesh.
  const GpuMesh* get(const std::shared_ptr<Mesh>& mesh);
  // Frees the copies of meshes that are gone.
  void sweep();
  size_t size() const { return entries_.size(); }
  uint64_t uploads() const { return uploads_; }

 private:
  struct Entry {
    std::weak_ptr<Mesh> mesh;
    GpuMesh gpu;
  };
  static void upload(const Mesh& mesh, GpuMesh& gpu);
  static void release(GpuMesh& gpu);
  std::unordered_map<const Mesh*, Entry> entries_;
  uint64_t uploads_ = 0;
};

}  // namespace dd::client
