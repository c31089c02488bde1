/*
 * Turns meshes into vertex arrays and buffers, and repeats an upload only when the mesh at an
 * address is another one or has a new version. get() decides that and calls upload(), which
 * refills the entry under the GL names it already has. Float meshes are interleaved into one
 * buffer; packed ones go up as they are through bind_packed(), with float colours in a third
 * buffer. Attributes are set through bind(), which also records them so that
 * bind_into_current_array() can repeat them in another vertex array. sweep() frees the entries
 * whose mesh has expired.
 */
#include "client/gl/mesh_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace dd::client {

MeshCache::~MeshCache() {
  for (auto& [k, e] : entries_) release(e.gpu);
}

void MeshCache::release(GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ebo) glDeleteBuffers(1, &g.ebo);
  if (g.vbo_packed) glDeleteBuffers(1, &g.vbo_packed);
  if (g.vbo_extra) glDeleteBuffers(1, &g.vbo_extra);
  g = GpuMesh{};
}

const GpuMesh* MeshCache::get(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh || mesh->vertex_count() == 0) return nullptr;
  auto [it, fresh] = entries_.try_emplace(mesh.get());
  Entry& e = it->second;
  // A recycled address belongs to a different mesh: the old weak pointer no longer leads to it.
  bool same = !fresh && e.mesh.lock() == mesh;
  if (!same || e.gpu.version != mesh->version()) {
    // Held weakly, so the cache does not keep a mesh alive and sweep() can tell when it is gone.
    e.mesh = mesh;
    upload(*mesh, e.gpu);
    ++uploads_;
  }
  // Map entries stay put when others are added, so the pointer holds until sweep() erases this
  // one. A mesh without submeshes keeps its entry and is not uploaded again on each call.
  return e.gpu.submeshes.empty() ? nullptr : &e.gpu;
}

void MeshCache::sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.mesh.expired()) {
      release(it->second.gpu);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// The caller's vertex array must be bound, as the index buffer binding is stored in it too.
// GL_ARRAY_BUFFER is left on the last attribute's buffer, so a caller adding its own attributes
// has to bind its buffer afterwards.
void GpuMesh::bind_into_current_array() const {
  for (const Binding& b : bindings) {
    glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
    glEnableVertexAttribArray(b.location);
    glVertexAttribPointer(b.location, b.size, b.type, b.normalized, b.stride,
                          reinterpret_cast<const void*>(b.offset));
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
}

namespace {

// Points `location` at `buffer` (bound as the array buffer) in the bound vertex array, and keeps it.
void bind(GpuMesh& g, GLuint location, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
          size_t offset) {
  // The attribute pointer captures the currently bound array buffer, so that name is read back and
  // recorded with it.
  GLint buffer = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
  g.bindings.push_back({location, static_cast<GLuint>(buffer), size, type, normalized, stride, offset});
}

// Positions in one buffer, the packed attributes as they are in a second: no per-vertex conversion.
// Each weight set is bound where the float channel it stands for would be, so the shaders read a
// packed mesh exactly as a float one.
void bind_packed(const Mesh& m, GpuMesh& g) {
  const size_t n = m.vertex_count();
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(glm::vec3)), m.vertices().data(),
               GL_STATIC_DRAW);
  bind(g, attr::Position, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), 0);
  if (!g.vbo_packed) glGenBuffers(1, &g.vbo_packed);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo_packed);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(PackedVertex)), m.packed().data(),
               GL_STATIC_DRAW);
  const GLsizei stride = sizeof(PackedVertex);
  // GL accepts this packed type only with four components.
  bind(g, attr::Normal, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, offsetof(PackedVertex, normal));
  bind(g, attr::Uv0, 2, GL_HALF_FLOAT, GL_FALSE, stride, offsetof(PackedVertex, uv));
  const PackedLayout& layout = m.packed_layout();
  const GLuint uv_loc[5] = {attr::Uv0, attr::Uv1, attr::Uv2, attr::Uv3, attr::Uv4};
  auto weights = [&](GLuint loc, int set) {
    // Set s starts at byte 4 * s of the weights, so set 2 is at byte 8. Normalised, a byte of 255
    // reads as 1.0 in the shader.
    bind(g, loc, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
         offsetof(PackedVertex, weights) + 4 * static_cast<size_t>(set));
  };
  // Starts at 1 because channel 0 is the half-float uv bound above. A negative set means the mesh
  // lacks that channel, and its attribute stays disabled.
  for (int c = 1; c < 5; ++c)
    if (layout.channel_set[c] >= 0) weights(uv_loc[c], layout.channel_set[c]);
  if (layout.tangent_set >= 0) weights(attr::Tangent, layout.tangent_set);
  bind(g, attr::Occlusion, 1, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(PackedVertex, ao));
}

// GpuMesh::Range::weights of the vertices that `tris` uses.
uint32_t weights_used(const Mesh& m, const std::vector<uint32_t>& tris) {
  const size_t n = m.vertex_count();
  // Per weight attribute (Uv1 ... Uv4, Tangent): the packed weight set it is bound to, or its floats.
  int sets[5] = {-1, -1, -1, -1, -1};
  const glm::vec4* floats[5] = {};
  int dims[5] = {0, 0, 0, 0, 0};
  bool any = false;
  for (int a = 0; a < 5; ++a) {
    if (m.is_packed()) {
      // Attributes 0 to 3 are uv channels 1 to 4, hence the a + 1; attribute 4 is the tangent.
      const int set = a < 4 ? m.packed_layout().channel_set[a + 1] : m.packed_layout().tangent_set;
      if (set >= 0 && set < PackedVertex::kWeights / 4) sets[a] = set, any = true;
    } else if (a < 4 ? m.uvs(a + 1).size() == n && m.uv_dimension(a + 1) > 0 : m.tangents().size() == n) {
      floats[a] = a < 4 ? m.uvs(a + 1).data() : m.tangents().data();
      dims[a] = a < 4 ? m.uv_dimension(a + 1) : 4;
      any = true;
    }
  }
  if (!any) return 0;
  uint32_t used = 0;
  for (uint32_t i : tris) {
    if (i >= n) continue;
    for (int a = 0; a < 5; ++a) {
      for (int k = 0; k < 4; ++k) {
        // Components beyond the channel's dimension do not count, whatever the stored vec4 holds
        // there. Component 2 of Uv3 (a = 2) sets bit 4 * 2 + 2 = 10.
        const bool on = sets[a] >= 0 ? m.packed()[i].weights[4 * sets[a] + k] > 0
                        : floats[a]  ? k < dims[a] && floats[a][i][k] > 0.0f
                                     : false;
        if (on) used |= 1u << (4 * a + k);
      }
    }
  }
  return used;
}

}  // namespace

// Answers false whenever it cannot tell: for an empty range, for missing normals and for an index
// out of range.
bool level_normals(const Mesh& m, const std::vector<uint32_t>& tris) {
  const size_t n = m.vertex_count();
  if (tris.empty() || (!m.is_packed() && m.normals().size() != n)) return false;
  for (uint32_t i : tris) {
    if (i >= n) return false;
    const glm::vec3 v = m.normal_at(i);
    const float lean = kLevelSlope * v.y;
    // Comparing with the slope times y avoids a division and needs no unit normals: at y = 0.9 the
    // limit is 0.324. The negated test also turns away a y that is not a number.
    if (!(v.y > 0.0f) || std::fabs(v.x) >= lean || std::fabs(v.z) >= lean) return false;
  }
  return true;
}

void MeshCache::upload(const Mesh& m, GpuMesh& g) {
  const size_t n = m.vertex_count();
  // Interleave only what the mesh has; absent attributes read their constant default instead.
  struct Attrib {
    GLuint location;
    int components;
    const float* data;  // per vertex `stride_in` floats
    size_t stride_in;
  };
  std::vector<Attrib> attribs;
  if (!m.is_packed()) {
    attribs.push_back({attr::Position, 3, &m.vertices()[0].x, 3});
    if (m.normals().size() == n) attribs.push_back({attr::Normal, 3, &m.normals()[0].x, 3});
    const GLuint uv_loc[5] = {attr::Uv0, attr::Uv1, attr::Uv2, attr::Uv3, attr::Uv4};
    for (int c = 0; c < 5; ++c) {
      const auto& uv = m.uvs(c);
      // Uvs are stored as vec4 whatever their dimension, so the source steps by 4 floats while
      // just the used components are copied.
      if (uv.size() == n && m.uv_dimension(c) > 0)
        attribs.push_back({uv_loc[c], m.uv_dimension(c), &uv[0].x, 4});
    }
    if (m.tangents().size() == n) attribs.push_back({attr::Tangent, 4, &m.tangents()[0].x, 4});
  }
  // Outside the branch above because a packed mesh can carry float colours too; they are then the
  // sole entry in the list.
  if (m.colors().size() == n) attribs.push_back({attr::Color, 4, &m.colors()[0].x, 4});

  // Counted in floats: position, normal and a two-component uv make 8, or 32 bytes per vertex,
  // with the uv at float 6.
  size_t stride = 0;
  for (auto& a : attribs) stride += static_cast<size_t>(a.components);
  std::vector<float> interleaved(stride * n);
  size_t offset = 0;
  for (auto& a : attribs) {
    for (size_t v = 0; v < n; ++v) {
      const float* src = a.data + v * a.stride_in;
      float* dst = &interleaved[v * stride + offset];
      for (int k = 0; k < a.components; ++k) dst[k] = src[k];
    }
    offset += static_cast<size_t>(a.components);
  }

  std::vector<uint32_t> indices;
  g.submeshes.clear();
  for (int s = 0; s < m.submesh_count(); ++s) {
    const auto& tris = m.triangles(s);
    GpuMesh::Range r;
    // All submeshes share one index buffer, so a range starts where the previous one's indices
    // end.
    r.offset = static_cast<GLsizei>(indices.size());
    for (uint32_t i : tris) indices.push_back(i < n ? i : 0);  // a bad index must not read past the buffer
    // Rounded down to whole triangles: 8 indices draw 6. The two left over stay in the buffer, and
    // the next offset counts them.
    r.count = static_cast<GLsizei>(tris.size() - tris.size() % 3);
    r.weights = weights_used(m, tris);
    r.level = level_normals(m, tris);
    g.submeshes.push_back(r);
  }

  glm::vec3 lo(0.0f), hi(0.0f);
  // Starting from a vertex and not from zero keeps the origin out of the box of a mesh that lies
  // away from it.
  if (n) lo = hi = m.vertices()[0];
  for (auto& p : m.vertices()) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  g.bounds_min = lo;
  g.bounds_max = hi;
  g.has_uv3 = m.uv_dimension(3) > 0 && (m.is_packed() || m.uvs(3).size() == n);

  if (!g.vao) glGenVertexArrays(1, &g.vao);
  if (!g.vbo) glGenBuffers(1, &g.vbo);
  if (!g.ebo) glGenBuffers(1, &g.ebo);
  // Bound before the index buffer, whose binding belongs to the vertex array.
  glBindVertexArray(g.vao);
  for (GLuint loc = 0; loc <= attr::Last; ++loc) glDisableVertexAttribArray(loc);
  // The bind() calls below append, so the old buffers' records must go first.
  g.bindings.clear();
  if (m.is_packed()) {
    bind_packed(m, g);
    // Vertex colours, if any, come as floats from a buffer of their own.
    if (!attribs.empty() && !g.vbo_extra) glGenBuffers(1, &g.vbo_extra);
  }
  // A packed mesh without colours has nothing to put here: the upload is skipped and the loop
  // after it has no attributes to bind.
  glBindBuffer(GL_ARRAY_BUFFER, m.is_packed() ? g.vbo_extra : g.vbo);
  if (!attribs.empty() || !m.is_packed())
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
  offset = 0;
  for (auto& a : attribs) {
    bind(g, a.location, a.components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride * sizeof(float)),
         offset * sizeof(float));
    offset += static_cast<size_t>(a.components);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  // Unbound so that a later index buffer binding elsewhere does not replace this mesh's.
  glBindVertexArray(0);
  g.version = m.version();
}

}  // namespace dd::client
