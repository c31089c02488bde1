#include "client/gl/instance_cache.hpp"

#include <algorithm>

#include "client/gl/frustum.hpp"
#include "platform/gfx/renderer.hpp"

namespace dd::client {

InstanceCache::~InstanceCache() {
  for (auto& [k, g] : entries_) release(g);
}

void InstanceCache::release(GpuInstances& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  for (GpuInstances::Chosen* c : {&g.view, &g.shadow})
    for (int i = 0; i < 2; ++i) {
      if (c->vaos[i]) glDeleteVertexArrays(1, &c->vaos[i]);
      if (c->vbos[i]) glDeleteBuffers(1, &c->vbos[i]);
    }
  g = GpuInstances{};
}

const GpuInstances* InstanceCache::get(const InstancedMeshRenderer& r, const GpuMesh& mesh, uint64_t frame) {
  const std::vector<glm::mat4>& placed = r.instances();
  if (placed.empty()) return nullptr;
  GpuInstances& g = entries_[&r];
  g.used = frame;
  const bool placements_changed = g.instances_version != r.instances_version();
  if (!placements_changed && g.mesh == &mesh && g.mesh_version == mesh.version) return &g;

  auto make_array = [&](GLuint& vao, GLuint& vbo) {
    if (!vao) glGenVertexArrays(1, &vao);
    if (!vbo) glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    for (GLuint loc = 0; loc <= attr::Last; ++loc) glDisableVertexAttribArray(loc);
    mesh.bind_into_current_array();
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(attr::Instance0 + c);
      glVertexAttribPointer(attr::Instance0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                            reinterpret_cast<const void*>(c * sizeof(glm::vec4)));
      glVertexAttribDivisor(attr::Instance0 + c, 1);
    }
  };
  for (GpuInstances::Chosen* c : {&g.view, &g.shadow}) {
    for (int i = 0; i < 2; ++i) make_array(c->vaos[i], c->vbos[i]);
    c->ids.clear();
    c->vao = 0;
    c->count = 0;
  }
  make_array(g.vao, g.vbo);
  if (placements_changed)
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(placed.size() * sizeof(glm::mat4)), placed.data(),
                 GL_STATIC_DRAW);
  glBindVertexArray(0);

  const glm::vec3 mesh_centre = (mesh.bounds_min + mesh.bounds_max) * 0.5f;
  const float mesh_radius = glm::length(mesh.bounds_max - mesh.bounds_min) * 0.5f;
  g.spheres.clear();
  for (const glm::mat4& m : placed) {
    const float scale =
        std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    g.spheres.emplace_back(glm::vec3(m * glm::vec4(mesh_centre, 1.0f)), mesh_radius * scale);
  }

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

GLsizei InstanceCache::select(const InstancedMeshRenderer& r, const glm::mat4& model, const Frustum& frustum,
                              const glm::vec3& eye, float pixels_per_radian, float min_pixels,
                              InstanceSet set) {
  auto found = entries_.find(&r);
  if (found == entries_.end()) return 0;
  GpuInstances& g = found->second;
  const std::vector<glm::mat4>& placed = r.instances();
  if (placed.size() != g.spheres.size()) return 0;
  chosen_ids_.clear();
  for (size_t i = 0; i < placed.size(); ++i) {
    const glm::vec3 centre = glm::vec3(model * glm::vec4(glm::vec3(g.spheres[i]), 1.0f));
    const float radius = g.spheres[i].w;
    const float dist = glm::length(centre - eye);
    if (dist > radius && 2.0f * radius / dist * pixels_per_radian < min_pixels) continue;
    if (!frustum.intersects_sphere(centre, radius)) continue;
    chosen_ids_.push_back(static_cast<uint32_t>(i));
  }
  GpuInstances::Chosen& c = set == InstanceSet::View ? g.view : g.shadow;
  if (c.vao && chosen_ids_ == c.ids) return c.count;
  // The other array was last drawn in a frame that has finished.
  c.slot = 1 - c.slot;
  chosen_.clear();
  for (uint32_t i : chosen_ids_) chosen_.push_back(placed[i]);
  glBindBuffer(GL_ARRAY_BUFFER, c.vbos[c.slot]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(chosen_.size() * sizeof(glm::mat4)), chosen_.data(),
               GL_STREAM_DRAW);
  c.ids = chosen_ids_;
  c.vao = c.vaos[c.slot];
  c.count = static_cast<GLsizei>(chosen_.size());
  return c.count;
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
