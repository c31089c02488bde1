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
                        Color = 8, Occlusion = 9;
// An instanced draw's placement matrix, one column per location, advancing once per instance.
inline constexpr GLuint Instance0 = 10;
inline constexpr GLuint Last = Instance0 + 3;
}  // namespace attr

struct GpuMesh {
  // One vertex attribute as bound in the mesh's vertex array, kept so that another vertex array (an
  // instanced draw's) can read the same buffers.
  struct Binding {
    GLuint location, buffer;
    GLint size;
    GLenum type;
    GLboolean normalized;
    GLsizei stride;
    size_t offset;
  };
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLuint vbo_packed = 0, vbo_extra = 0;  // packed meshes: their PackedVertex stream; float colours
  struct Range {
    GLsizei offset = 0, count = 0;  // in indices
    // The weight components above zero at any of the range's vertices: bit 4 * a + k for component
    // k of weight attribute a (Uv1 ... Uv4, then Tangent), so a draw can leave out unused layers.
    uint32_t weights = 0;
    // Every normal of the range's vertices leans less than kLevelSlope from straight up (+y), so the
    // terrain's textures project from above alone there (see level_normals).
    bool level = false;
  };
  std::vector<Range> submeshes;
  std::vector<Binding> bindings;
  glm::vec3 bounds_min{0.0f}, bounds_max{0.0f};
  uint64_t version = 0;
  bool has_uv3 = false;

  // Binds every attribute of the mesh and its index buffer into the vertex array that is bound.
  void bind_into_current_array() const;
};

// The largest lean, horizontal over vertical component of a normal on either axis, at which the
// terrain's projection blend gives the projection from above all of a pixel: below tan 20.7 degrees,
// the side projections' share stays under the 2% the terrain programs drop. Normals interpolated
// between such normals lean no more, so a range whose vertices all do needs no blend of projections.
inline constexpr float kLevelSlope = 0.36f;
// Whether every vertex that `tris` uses has a normal leaning less than kLevelSlope from +y.
bool level_normals(const Mesh& m, const std::vector<uint32_t>& tris);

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
