#include "client/gl/instance_cache.hpp"

#include <algorithm>

#include "platform/gfx/renderer.hpp"

namespace dd::client {

InstanceCache::~InstanceCache() {
  for (auto& [k, g] : entries_) release(g);
}

void InstanceCache::release(GpuInstances& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  g = GpuInstances{};
}

const GpuInstances* InstanceCache::get(const InstancedMeshRenderer& r, const GpuMesh& mesh, uint64_t frame) {
  const std::vector<glm::mat4>& placed = r.instances();
  if (placed.empty()) return nullptr;
  GpuInstances& g = entries_[&r];
  g.used = frame;
  const bool placements_changed = g.instances_version != r.instances_version();
  if (!placements_changed && g.mesh == &mesh && g.mesh_version == mesh.version) return &g;

  if (!g.vao) glGenVertexArrays(1, &g.vao);
  if (!g.vbo) glGenBuffers(1, &g.vbo);
  glBindVertexArray(g.vao);
  for (GLuint loc = 0; loc <= attr::Last; ++loc) glDisableVertexAttribArray(loc);
  mesh.bind_into_current_array();
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  if (placements_changed)
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(placed.size() * sizeof(glm::mat4)), placed.data(),
                 GL_STATIC_DRAW);
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(attr::Instance0 + c);
    glVertexAttribPointer(attr::Instance0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                          reinterpret_cast<const void*>(c * sizeof(glm::vec4)));
    glVertexAttribDivisor(attr::Instance0 + c, 1);
  }
  glBindVertexArray(0);

  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const glm::mat4& m : placed) {
    for (int c = 0; c < 8; ++c) {
      glm::vec3 corner((c & 1) ? mesh.bounds_max.x : mesh.bounds_min.x,
                       (c & 2) ? mesh.bounds_max.y : mesh.bounds_min.y,
                       (c & 4) ? mesh.bounds_max.z : mesh.bounds_min.z);
      glm::vec3 p = glm::vec3(m * glm::vec4(corner, 1.0f));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  g.bounds_min = lo;
  g.bounds_max = hi;
  g.count = static_cast<GLsizei>(placed.size());
  g.mesh = &mesh;
  g.mesh_version = mesh.version;
  g.instances_version = r.instances_version();
  return &g;
}

void InstanceCache::sweep(uint64_t frame) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame - it->second.used < 120) {
      ++it;
      continue;
    }
    release(it->second);
    it = entries_.erase(it);
  }
}

}  // namespace dd::client
