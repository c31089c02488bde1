/*
 * Keeps, per instanced renderer, the GL objects and culling data needed to draw its placements,
 * and narrows them to what one pass shows. get() builds or refreshes the entry: vertex arrays over
 * the mesh's buffers, a bounding sphere per placement and, with merging on, one mesh of all the
 * placed copies. select() reads those spheres, so it returns 0 until get() has made the entry; it
 * then either refills a per-pass instance buffer or writes runs of merged slots. sweep() frees
 * entries by the frame number that get() stamps on them.
 */
#include "client/gl/instance_cache.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

#include "client/gl/frustum.hpp"
#include "platform/gfx/renderer.hpp"

namespace dd::client {

InstanceCache::~InstanceCache() {
  for (auto& [k, g] : entries_) release(g);
}

namespace {

// Placements of a run left out of the view that a merged draw may take along rather than end the run:
// their vertices are worked and clipped away, which costs a software driver less than another draw.
constexpr uint32_t kMergedGapIndices = 1024;
// The ground cells, in metres, whose curve orders the merged placements.
constexpr float kMergedCell = 2.0f;

// Spreads the low 16 bits of v to the even bits.
uint32_t spread_bits(uint32_t v) {
  // Each step halves the groups of bits and opens zeros between them, so 0b1011 ends as 0b1000101.
  // Two results, one shifted left by a bit, interleave into one 32-bit key.
  v &= 0xFFFF;
  v = (v | (v << 8)) & 0x00FF00FF;
  v = (v | (v << 4)) & 0x0F0F0F0F;
  v = (v | (v << 2)) & 0x33333333;
  return (v | (v << 1)) & 0x55555555;
}

}  // namespace

void InstanceCache::release(GpuInstances& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  for (GpuInstances::Chosen* c : {&g.view, &g.shadow})
    for (int i = 0; i < 2; ++i) {
      if (c->vaos[i]) glDeleteVertexArrays(1, &c->vaos[i]);
      if (c->vbos[i]) glDeleteBuffers(1, &c->vbos[i]);
    }
  // Zeroes the deleted names, so releasing the entry again deletes nothing, and drops its
  // reference to the merged mesh.
  g = GpuInstances{};
}

const GpuInstances* InstanceCache::get(const InstancedMeshRenderer& r, const GpuMesh& mesh, uint64_t frame) {
  const std::vector<glm::mat4>& placed = r.instances();
  // Leaves an existing entry unstamped, so a renderer that lost its placements ages out in
  // sweep().
  if (placed.empty()) return nullptr;
  GpuInstances& g = entries_[&r];
  // Stamped before the early return below, or an entry that never changes would be swept while
  // still drawn.
  g.used = frame;
  // A new mesh alone rewires the arrays and recomputes the bounds, but the matrices already in
  // g.vbo are kept.
  const bool placements_changed = g.instances_version != r.instances_version();
  if (!placements_changed && g.mesh == &mesh && g.mesh_version == mesh.version) return &g;

  // Names are reused when the entry is rebuilt. Both the array and its instance buffer are left
  // bound on return, which the upload after the last call relies on.
  auto make_array = [&](GLuint& vao, GLuint& vbo) {
    if (!vao) glGenVertexArrays(1, &vao);
    if (!vbo) glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    // An attribute the previous mesh had and this one lacks would otherwise go on reading the old
    // mesh's buffer.
    for (GLuint loc = 0; loc <= attr::Last; ++loc) glDisableVertexAttribArray(loc);
    mesh.bind_into_current_array();
    // Must follow the mesh's bindings, which leave one of the mesh's own buffers bound; the
    // pointers below capture whatever is bound here.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(attr::Instance0 + c);
      // A matrix attribute takes four locations, one vec4 column each: column c starts 16 * c
      // bytes into the 64-byte matrix.
      glVertexAttribPointer(attr::Instance0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                            reinterpret_cast<const void*>(c * sizeof(glm::vec4)));
      glVertexAttribDivisor(attr::Instance0 + c, 1);
    }
  };
  for (GpuInstances::Chosen* c : {&g.view, &g.shadow}) {
    for (int i = 0; i < 2; ++i) make_array(c->vaos[i], c->vbos[i]);
    // The same ids may now stand for moved placements, so the last choice is void; the zero vao
    // makes select() fill a buffer again.
    c->ids.clear();
    c->vao = 0;
    c->count = 0;
  }
  // Comes last so that g.vbo is the buffer still bound for the upload that follows.
  make_array(g.vao, g.vbo);
  if (placements_changed)
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(placed.size() * sizeof(glm::mat4)), placed.data(),
                 GL_STATIC_DRAW);
  glBindVertexArray(0);

  const glm::vec3 mesh_centre = (mesh.bounds_min + mesh.bounds_max) * 0.5f;
  const float mesh_radius = glm::length(mesh.bounds_max - mesh.bounds_min) * 0.5f;
  g.spheres.clear();
  for (const glm::mat4& m : placed) {
    // The longest column is the largest axis scale: a placement scaled by 1, 2 and 3 grows the
    // radius by 3, so the sphere covers the mesh however it is turned.
    const float scale =
        std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    g.spheres.emplace_back(glm::vec3(m * glm::vec4(mesh_centre, 1.0f)), mesh_radius * scale);
  }

  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const glm::mat4& m : placed) {
    // The three low bits of c pick the corner: c = 5 takes the maximum x, the minimum y and the
    // maximum z.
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
  // Cleared first because build_merged() may return without a result, and select() takes a null
  // `merged` as the sign to draw instances.
  g.merged.reset();
  g.merged_order.clear();
  g.view_runs.clear();
  g.shadow_runs.clear();
  if (merge_ && r.mesh) build_merged(*r.mesh, placed, g);
  g.mesh = &mesh;
  g.mesh_version = mesh.version;
  g.instances_version = r.instances_version();
  return &g;
}

// Bakes every placement into one mesh, slot after slot. With n vertices per copy, slot k owns
// vertices k * n up to (k + 1) * n, and in each submesh an equally long stretch of indices, so a
// run of slots is one contiguous index range.
void InstanceCache::build_merged(const Mesh& mesh, const std::vector<glm::mat4>& placed, GpuInstances& g) {
  const size_t n = mesh.vertex_count();
  // Packed meshes are the terrain's, never placed; the indices must stay within 32 bits.
  if (mesh.is_packed() || n == 0 || placed.size() != g.spheres.size() ||
      n * placed.size() > std::numeric_limits<uint32_t>::max())
    return;
  // Placements in the order of a curve through the ground's cells, so that the placements a view
  // chooses lie in few runs of slots.
  glm::vec2 lo(1e30f);
  // The lowest centre becomes the origin, which keeps the cell coordinates from going negative
  // before the unsigned cast.
  for (const glm::vec4& s : g.spheres) lo = glm::min(lo, glm::vec2(s.x, s.z));
  std::vector<uint32_t> key(placed.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    const glm::vec2 cell = (glm::vec2(g.spheres[i].x, g.spheres[i].z) - lo) / kMergedCell;
    // A centre 7 m along x and 5 m along z from the origin lies in cell (3, 2), whose key is 5 |
    // (4 << 1) = 13.
    key[i] = spread_bits(static_cast<uint32_t>(cell.x)) | (spread_bits(static_cast<uint32_t>(cell.y)) << 1);
  }
  g.merged_order.resize(placed.size());
  std::iota(g.merged_order.begin(), g.merged_order.end(), 0u);
  // Stable, so placements sharing a cell keep their original order.
  std::stable_sort(g.merged_order.begin(), g.merged_order.end(),
                   [&](uint32_t a, uint32_t b) { return key[a] < key[b]; });

  // Each placement's vertices as the instanced vertex stage places them: positions by the matrix,
  // normals by its cofactor matrix (the fragment stage normalises them), tangents by its linear part.
  const bool normals = mesh.normals().size() == n, colors = mesh.colors().size() == n,
             tangents = mesh.tangents().size() == n;
  std::vector<glm::vec3> pos, nor;
  std::vector<glm::vec4> col, tan;
  pos.reserve(n * placed.size());
  for (uint32_t id : g.merged_order) {
    const glm::mat4& m = placed[id];
    const glm::mat3 lin(m);
    // The cofactor matrix keeps normals perpendicular to the surface under uneven scale without
    // dividing by the determinant: scales (2, 1, 1) give the factors (1, 2, 2).
    const glm::mat3 cof(glm::cross(lin[1], lin[2]), glm::cross(lin[2], lin[0]), glm::cross(lin[0], lin[1]));
    for (size_t v = 0; v < n; ++v) {
      pos.push_back(glm::vec3(m * glm::vec4(mesh.vertices()[v], 1.0f)));
      if (normals) nor.push_back(cof * mesh.normals()[v]);
      if (colors) col.push_back(mesh.colors()[v]);
      if (tangents) tan.emplace_back(lin * glm::vec3(mesh.tangents()[v]), mesh.tangents()[v].w);
    }
  }
  auto out = std::make_shared<Mesh>();
  out->name = mesh.name + " (placed)";
  out->set_vertices(std::move(pos));
  if (normals) out->set_normals(std::move(nor));
  if (colors) out->colors() = std::move(col);
  if (tangents) out->set_tangents(std::move(tan));
  for (int c = 0; c < Mesh::kChannels; ++c) {
    const std::vector<glm::vec4>& uv = mesh.uvs(c);
    if (mesh.uv_dimension(c) == 0 || uv.size() != n) continue;
    std::vector<glm::vec4> all;
    all.reserve(n * placed.size());
    // Texture coordinates do not depend on the placement, so each slot gets the same copy and the
    // slot order does not matter here.
    for (size_t k = 0; k < placed.size(); ++k) all.insert(all.end(), uv.begin(), uv.end());
    out->adopt_uvs(c, std::move(all), mesh.uv_dimension(c));
  }
  out->set_submesh_count(mesh.submesh_count());
  for (int s = 0; s < mesh.submesh_count(); ++s) {
    const std::vector<uint32_t>& tris = mesh.triangles(s);
    std::vector<uint32_t> all;
    all.reserve(tris.size() * placed.size());
    for (size_t k = 0; k < placed.size(); ++k)
      for (uint32_t t : tris) all.push_back(t + static_cast<uint32_t>(k * n));
    out->set_triangles(std::move(all), s);
  }
  g.merged = std::move(out);
}

// A run starts and ends on a chosen slot. Outside slots neither extend nor close it; they are
// taken in only when another chosen slot follows within max_gap.
void InstanceCache::choose_runs(const GpuInstances& g, const std::vector<uint8_t>& state,
                                std::vector<glm::uvec2>& runs) {
  runs.clear();
  const size_t slots = g.merged_order.size();
  const size_t per = slots > 0 ? g.merged->triangle_count() * 3 / slots : 0;
  // At 96 indices per placement a run may bridge 1024 / 96 = 10 slots; placements with more than
  // 1024 indices may still bridge one.
  const uint32_t max_gap =
      static_cast<uint32_t>(std::max<size_t>(1, kMergedGapIndices / std::max<size_t>(per, 1)));
  bool open = false;
  uint32_t first = 0, end = 0;  // the open run; `end` is one past its last chosen slot
  for (uint32_t k = 0; k < slots; ++k) {
    const uint8_t s = state[g.merged_order[k]];
    if (s == kChosen) {
      // With slot 3 the last chosen, end is 4, so at k = 6 the gap is the two slots 4 and 5.
      if (open && k - end <= max_gap) {
        end = k + 1;
        continue;
      }
      if (open) runs.emplace_back(first, end - first);
      first = k, end = k + 1, open = true;
    } else if (s == kTooSmall && open) {
      // Drawn, it would show where the instanced draw shows nothing.
      runs.emplace_back(first, end - first);
      open = false;
    }
  }
  if (open) runs.emplace_back(first, end - first);
}

GLsizei InstanceCache::select(const InstancedMeshRenderer& r, const glm::mat4& model, const Frustum& frustum,
                              const glm::vec3& eye, float pixels_per_radian, float min_pixels,
                              InstanceSet set) {
  auto found = entries_.find(&r);
  if (found == entries_.end()) return 0;
  GpuInstances& g = found->second;
  const std::vector<glm::mat4>& placed = r.instances();
  // Ids index both lists, so when the placement count has changed since the last get() nothing is
  // chosen.
  if (placed.size() != g.spheres.size()) return 0;
  chosen_ids_.clear();
  state_.assign(placed.size(), kOutside);
  for (size_t i = 0; i < placed.size(); ++i) {
    const glm::vec3 centre = glm::vec3(model * glm::vec4(glm::vec3(g.spheres[i]), 1.0f));
    const float radius = g.spheres[i].w;
    if (!frustum.intersects_sphere(centre, radius)) continue;
    const float dist = glm::length(centre - eye);
    // Angular size is about diameter over distance: a radius of 0.25 at 50 m with 800 pixels per
    // radian is 8 pixels. An eye inside the sphere skips the test, which also avoids dividing by
    // zero.
    if (dist > radius && 2.0f * radius / dist * pixels_per_radian < min_pixels) {
      state_[i] = kTooSmall;
      continue;
    }
    state_[i] = kChosen;
    chosen_ids_.push_back(static_cast<uint32_t>(i));
  }
  // Merged drawing needs no upload, just new runs. The count returned is of chosen placements,
  // without the outside ones a run takes along.
  if (g.merged) {
    choose_runs(g, state_, set == InstanceSet::View ? g.view_runs : g.shadow_runs);
    return static_cast<GLsizei>(chosen_ids_.size());
  }
  GpuInstances::Chosen& c = set == InstanceSet::View ? g.view : g.shadow;
  // Ids are gathered in rising order, so equal vectors mean the same set and the buffer already
  // holds it.
  if (c.vao && chosen_ids_ == c.ids) return c.count;
  // The other array was last drawn in a frame that has finished.
  c.slot = 1 - c.slot;
  chosen_.clear();
  for (uint32_t i : chosen_ids_) chosen_.push_back(placed[i]);
  // The vertex array for this slot has pointed at this buffer since get(), so new contents need no
  // new attribute pointers.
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
    // An entry last used in frame 100 goes at frame 220. The subtraction is unsigned, so `frame`
    // must not be earlier than the one last given to get().
    if (frame - it->second.used < 120) {
      ++it;
      continue;
    }
    release(it->second);
    it = entries_.erase(it);
  }
}

}  // namespace dd::client
