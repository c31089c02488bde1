/*
 * Outlines a group of renderers with two material copies of its own. Creation gathers the
 * renderers, loads the copies and prepares the meshes; enabling appends the copies to each
 * renderer's list and disabling takes them out. Setters only store a value and raise needsUpdate,
 * and the next on_frame writes the settings into the materials. SmoothNormals serves both baking
 * and run-time preparation, and registeredMeshes is shared by all instances, so a mesh used by
 * several outlined objects is prepared once.
 */
#include "render/object_outline.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/material_library.hpp"

std::set<std::weak_ptr<dd::Mesh>, std::owner_less<>> ObjectOutline::registeredMeshes;

namespace {

// Depth-comparison numbers the outline shaders read from "_ZTest".
constexpr float kLessEqual = 4;
constexpr float kGreater = 5;
constexpr float kAlways = 8;

dd::MaterialPtr load_copy(dd::Engine& engine, const char* path, const char* name) {
  dd::MaterialPtr shared = dd::MaterialLibrary::of(engine).load(path);
  if (!shared) return nullptr;
  // A copy per component lets each outline keep its own colour, width and depth tests.
  dd::MaterialPtr copy = shared->instance();
  copy->name = name;
  return copy;
}

// Groups of vertices at exactly equal positions, found through an open-addressing hash table of group
// numbers. Keys are the coordinates' bit patterns with -0 folded onto +0, so the grouping matches float
// equality; a position holding a NaN equals nothing and gets a group of its own. Memory is kept small
// on purpose: for large meshes, touching fresh pages costs more than the hashing.
class PositionGroups {
 public:
  struct Group {
    glm::vec3 pos;
    uint32_t count;
    glm::vec3 sum;
  };

  // Most meshes share each position among several vertices, so the table starts at half the vertex
  // count (small enough to stay in cache) and doubles whenever it is half full.
  explicit PositionGroups(size_t n) {
    // Sizes stay powers of two so that `& mask_` can replace a modulo: 100 vertices give 64 slots
    // and mask 63.
    size_t cap = 16;
    while (cap < n / 2) cap <<= 1;
    slots_.assign(cap, 0u);
    mask_ = cap - 1;
    groups_.reserve(n);
  }
  // Fetches the slot a later add() will start at, hiding the memory latency of a large table.
  void prefetch(const glm::vec3& p) const { __builtin_prefetch(&slots_[hash(p) & mask_]); }
  // Adds a vertex's normal to the group at its position; returns the group's number.
  uint32_t add(const glm::vec3& p, const glm::vec3& normal) {
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return make(p, normal);
    // Growing before the table passes half full guarantees an empty slot, without which the probe
    // below might never end. With 64 slots, the add that finds 32 groups tabled doubles it to 128.
    if ((tabled_ + 1) * 2 > slots_.size()) grow();
    for (uint64_t h = hash(p) & mask_;; h = (h + 1) & mask_) {
      uint32_t s = slots_[h];
      if (s == 0) {
        uint32_t g = make(p, normal);
        slots_[h] = g + 1;
        ++tabled_;
        return g;
      }
      Group& group = groups_[s - 1];
      if (group.pos == p) {
        group.sum += normal;
        ++group.count;
        return s - 1;
      }
    }
  }
  std::vector<Group>& groups() { return groups_; }

 private:
  uint32_t make(const glm::vec3& p, const glm::vec3& normal) {
    groups_.push_back({p, 1, normal});
    return static_cast<uint32_t>(groups_.size() - 1);
  }
  void grow() {
    std::vector<uint32_t> bigger(slots_.size() * 2, 0u);
    mask_ = bigger.size() - 1;
    for (uint32_t s : slots_) {
      if (s == 0) continue;
      // Tabled groups have distinct positions, so rehashing needs only a free slot and no
      // comparison.
      uint64_t h = hash(groups_[s - 1].pos) & mask_;
      while (bigger[h] != 0) h = (h + 1) & mask_;
      bigger[h] = s;
    }
    slots_ = std::move(bigger);
  }
  static uint32_t bits(float f) { return f == 0.0f ? 0u : std::bit_cast<uint32_t>(f); }
  static uint64_t hash(const glm::vec3& p) {
    uint64_t h = (bits(p.x) | (static_cast<uint64_t>(bits(p.y)) << 32)) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 31) ^ (bits(p.z) * 0xC2B2AE3D27D4EB4Full);
    h *= 0x165667B19E3779F9ull;
    // The mask keeps the low bits only, so the high ones are folded down into them.
    return h ^ (h >> 29);
  }
  std::vector<uint32_t> slots_;  // group number + 1; 0 is empty
  uint64_t mask_;
  size_t tabled_ = 0;  // groups in the table (NaN positions are kept out of it)
  std::vector<Group> groups_;
};

}  // namespace

void ObjectOutline::OutlineMode(Mode value) {
  outlineMode = value;
  needsUpdate = true;
}

void ObjectOutline::OutlineColor(const glm::vec4& value) {
  outlineColor = value;
  needsUpdate = true;
}

void ObjectOutline::OutlineWidth(float value) {
  outlineWidth = value;
  needsUpdate = true;
}

// on_enable relies on the renderer list and the materials gathered here; renderers added to the
// object later do not join that list by themselves.
void ObjectOutline::on_create() {
  std::vector<dd::Renderer*> found;
  object().get_components_in_children(found);
  renderers.assign(found.begin(), found.end());
  outlineMaskMaterial = load_copy(engine(), "Materials/OutlineMask", "OutlineMask (Instance)");
  outlineFillMaterial = load_copy(engine(), "Materials/OutlineFill", "OutlineFill (Instance)");
  LoadSmoothNormals();
  needsUpdate = true;
}

void ObjectOutline::on_enable() {
  for (auto& ref : renderers) {
    dd::Renderer* r = ref.get();
    if (!r) continue;
    std::vector<dd::MaterialPtr> list = r->shared_materials();
    if (outlineMaskMaterial) list.push_back(outlineMaskMaterial);
    if (outlineFillMaterial) list.push_back(outlineFillMaterial);
    r->set_materials(std::move(list));
  }
  dd::Log::line("Outline enabled on " + object().name);
}

void ObjectOutline::on_disable() {
  for (auto& ref : renderers) {
    dd::Renderer* r = ref.get();
    if (!r) continue;
    std::vector<dd::MaterialPtr> list = r->shared_materials();
    // Finds the copies by pointer, so materials added or reordered since on_enable keep their
    // order among themselves.
    for (const dd::MaterialPtr& m : {outlineMaskMaterial, outlineFillMaterial}) {
      if (!m) continue;
      auto it = std::find(list.begin(), list.end(), m);
      if (it != list.end()) list.erase(it);
    }
    r->set_materials(std::move(list));
  }
}

void ObjectOutline::on_destroy() {
  if (outlineMaskMaterial) outlineMaskMaterial->destroy();
  if (outlineFillMaterial) outlineFillMaterial->destroy();
}

void ObjectOutline::on_frame() {
  if (!needsUpdate) return;
  needsUpdate = false;
  UpdateMaterialProperties();
}

bool ObjectOutline::Register(const std::shared_ptr<dd::Mesh>& mesh) {
  return registeredMeshes.insert(std::weak_ptr<dd::Mesh>(mesh)).second;
}

void ObjectOutline::LoadSmoothNormals() {
  std::vector<dd::MeshFilter*> filters;
  object().get_components_in_children(filters);
  for (dd::MeshFilter* filter : filters) {
    std::shared_ptr<dd::Mesh> mesh = filter->shared_mesh;
    // A mesh already prepared by any outline is skipped: a second pass would meet the submesh
    // CombineSubmeshes may have appended.
    if (!mesh || !Register(mesh)) continue;
    auto key = std::find(bakeKeys.begin(), bakeKeys.end(), mesh);
    size_t index = static_cast<size_t>(key - bakeKeys.begin());
    std::vector<glm::vec3> normals;
    // Baked normals count only if there is exactly one per vertex, so a mesh whose vertex count
    // changed since baking is computed afresh.
    if (key != bakeKeys.end() && index < bakeValues.size() &&
        bakeValues[index].data.size() == mesh->vertex_count()) {
      normals = bakeValues[index].data;
    } else {
      if (key != bakeKeys.end())
        dd::Log::warning("outline: precomputed normals of " + mesh->name +
                         " do not fit the mesh; computing them");
      normals = SmoothNormals(*mesh);
    }
    mesh->set_uvs(3, normals);
    if (auto* renderer = filter->object().get_component<dd::Renderer>())
      CombineSubmeshes(*mesh, renderer->shared_materials());
  }
  std::vector<dd::SkinnedMeshRenderer*> skinned;
  object().get_components_in_children(skinned);
  for (dd::SkinnedMeshRenderer* r : skinned) {
    std::shared_ptr<dd::Mesh> mesh = r->shared_mesh;
    if (!mesh || !Register(mesh)) continue;
    // Skinned meshes take neither baked nor computed normals; channel 3 is filled with zeros, one
    // pair per vertex.
    mesh->set_uvs(3, std::vector<glm::vec2>(mesh->vertex_count(), glm::vec2(0.0f)));
    CombineSubmeshes(*mesh, r->shared_materials());
  }
}

// Returns one normal per vertex, in vertex order. Vertices at the same position all get the
// normalised sum of their normals: a cube corner with normals (1,0,0), (0,1,0) and (0,0,1) sums to
// (1,1,1), length about 1.732, so each of its three vertices gets about (0.577, 0.577, 0.577).
std::vector<glm::vec3> ObjectOutline::SmoothNormals(const dd::Mesh& mesh) {
  const auto& pos = mesh.vertices();
  const auto& src = mesh.normals();
  const size_t n = pos.size();
  // The result starts as the mesh's own normals (zero where a mesh lacks some).
  std::vector<glm::vec3> result(src.begin(),
                                src.begin() + static_cast<std::ptrdiff_t>(std::min(n, src.size())));
  result.resize(n, glm::vec3(0.0f));
  if (n == 0) return result;

  PositionGroups groups(n);
  std::unique_ptr<uint32_t[]> group_of(new uint32_t[n]);
  constexpr size_t kAhead = 32;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) groups.prefetch(pos[i + kAhead]);
    group_of[i] = groups.add(pos[i], result[i]);  // the mesh's own normals: the groups are disjoint
  }
  for (auto& g : groups.groups()) {
    if (g.count < 2) continue;
    float len = glm::length(g.sum);
    // Opposite normals, as on the two sides of a thin sheet, cancel out; dividing by a zero length
    // would give NaN, so those vertices get a zero vector.
    g.sum = len > 0.00001f ? g.sum / len : glm::vec3(0.0f);
  }
  const auto& all = groups.groups();
  for (size_t i = 0; i < n; ++i) {
    const auto& g = all[group_of[i]];
    if (g.count > 1) result[i] = g.sum;  // a vertex alone keeps its own normal
  }
  return result;
}

// Appends one submesh holding the triangles of all the others. With 2 submeshes and 2 materials,
// the new one has index 2 and the count becomes 3. A mesh with one submesh needs none, and one
// with more submeshes than materials is left as it is.
void ObjectOutline::CombineSubmeshes(dd::Mesh& mesh, const std::vector<dd::MaterialPtr>& materials) {
  if (mesh.submesh_count() == 1) return;
  if (static_cast<size_t>(mesh.submesh_count()) > materials.size()) return;
  std::vector<uint32_t> all = mesh.triangles();
  int last = mesh.submesh_count();
  mesh.set_submesh_count(last + 1);
  mesh.set_triangles(std::move(all), last);
}

// Fills both lists in step, so bakeValues[i] belongs to bakeKeys[i]. It appends without clearing,
// so the lists must be empty beforehand; a mesh used by several filters is baked once.
void ObjectOutline::Bake() {
  std::set<const dd::Mesh*> met;
  std::vector<dd::MeshFilter*> filters;
  object().get_components_in_children(filters);
  for (dd::MeshFilter* filter : filters) {
    const std::shared_ptr<dd::Mesh>& mesh = filter->shared_mesh;
    if (!mesh || !met.insert(mesh.get()).second) continue;
    bakeKeys.push_back(mesh);
    bakeValues.push_back({SmoothNormals(*mesh)});
  }
}

void ObjectOutline::OnValidate() {
  needsUpdate = true;
  // Lists of unequal length cannot be paired, so they are dropped; with precomputing on, the empty
  // list then triggers a fresh bake in the same call.
  if ((!precomputeOutline && !bakeKeys.empty()) || bakeKeys.size() != bakeValues.size()) {
    bakeKeys.clear();
    bakeValues.clear();
  }
  if (precomputeOutline && bakeKeys.empty()) Bake();
}

void ObjectOutline::UpdateMaterialProperties() {
  if (!outlineMaskMaterial || !outlineFillMaterial) return;
  dd::Material& mask = *outlineMaskMaterial;
  dd::Material& fill = *outlineFillMaterial;
  fill.set_color("_OutlineColor", outlineColor);
  dd::Log::line(fmt::format("Outline color RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", outlineColor.x,
                            outlineColor.y, outlineColor.z, outlineColor.w));
  float mask_z = kAlways, fill_z = kAlways, width = outlineWidth;
  // Each mode is a pair of depth tests. LessEqual passes where nothing nearer has been drawn,
  // Greater only where something has, so OutlineVisible limits the fill to uncovered parts and
  // OutlineHidden to covered ones.
  switch (outlineMode) {
    case Mode::OutlineAll:
      break;
    case Mode::OutlineVisible:
      fill_z = kLessEqual;
      break;
    case Mode::OutlineHidden:
      fill_z = kGreater;
      break;
    case Mode::OutlineAndSilhouette:
      mask_z = kLessEqual;
      break;
    case Mode::SilhouetteOnly:
      mask_z = kLessEqual;
      fill_z = kGreater;
      // No extrusion: the fill keeps to the object's own shape, leaving a silhouette without a
      // rim.
      width = 0;
      break;
  }
  mask.set_float("_ZTest", mask_z);
  fill.set_float("_ZTest", fill_z);
  fill.set_float("_OutlineWidth", width);
  if (outlineMode == Mode::OutlineVisible)
    dd::Log::line(
        fmt::format("Outline visible only: mask ZTest {}, fill ZTest {}, width {}", mask_z, fill_z, width));
}
