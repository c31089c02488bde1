/*
 * Makes a coarse copy of a mesh by averaging the vertices that share a grid cube and dropping the
 * triangles this collapses. A first pass maps each vertex to a representative; the attributes are
 * averaged and the triangles rewritten through that same map, so they stay in step. Vertices near
 * a face of the box keep a representative of their own, which leaves the mesh's border in place.
 * An empty source or a cell size not above zero gives a mesh without vertices.
 */
#include "client/gl/mesh_cluster.hpp"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace dd::client {

std::shared_ptr<Mesh> cluster_mesh(const Mesh& m, float cell, glm::vec3 lo, glm::vec3 hi, float keep_margin) {
  auto out = std::make_shared<Mesh>();
  out->name = m.name + " (far)";
  const auto& pos = m.vertices();
  if (pos.empty() || cell <= 0.0f) return out;

  // Each vertex goes to a representative: itself near a face of the box, else the grid cube it lies in.
  std::vector<uint32_t> to(pos.size());
  std::vector<uint32_t> members;  // per representative, how many vertices it averages
  std::unordered_map<uint64_t, uint32_t> cubes;
  for (size_t i = 0; i < pos.size(); ++i) {
    const glm::vec3& p = pos[i];
    // Distance to the nearer of the two faces on each axis; being close on one axis is enough to
    // be kept.
    glm::vec3 edge = glm::min(glm::abs(p - lo), glm::abs(hi - p));
    bool keep = edge.x < keep_margin || edge.y < keep_margin || edge.z < keep_margin;
    if (keep) {
      to[i] = static_cast<uint32_t>(members.size());
      members.push_back(1);
      continue;
    }
    // 21 bits a coordinate: a million cubes each way is far beyond any mesh.
    auto part = [&](float c) {
      // Rounding down, not towards zero, keeps the cubes around zero the same size as the rest.
      // The offset makes negative cells positive: with cell 0.5, -0.2 falls in cell -1, stored as
      // 1048575.
      return static_cast<uint64_t>(static_cast<int64_t>(std::floor(c / cell)) + (1 << 20)) & 0x1FFFFF;
    };
    uint64_t key = part(p.x) << 42 | part(p.y) << 21 | part(p.z);
    // A new cube takes the next free representative. Its count starts at 0 and is raised just
    // below, so the averages never divide by zero.
    auto [it, fresh] = cubes.try_emplace(key, static_cast<uint32_t>(members.size()));
    if (fresh) members.push_back(0);
    ++members[it->second];
    to[i] = it->second;
  }

  const size_t n = members.size();
  auto average = [&](const auto& src, auto zero) {
    std::vector<decltype(zero)> dst(src.empty() ? 0 : n, zero);
    // An attribute without exactly one value per vertex comes back empty and is left out of the
    // copy.
    if (src.size() != pos.size()) return decltype(dst){};
    for (size_t i = 0; i < src.size(); ++i) dst[to[i]] += src[i];
    for (size_t r = 0; r < n; ++r) dst[r] /= static_cast<float>(members[r]);
    return dst;
  };
  // A packed mesh's attributes are read out as floats first (the coarse copy is a float mesh).
  std::vector<glm::vec3> packed_normals;
  std::vector<glm::vec4> packed_tangents;
  if (m.is_packed()) {
    packed_normals.resize(pos.size());
    packed_tangents.resize(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
      packed_normals[i] = m.normal_at(i);
      packed_tangents[i] = m.tangent_at(i);
    }
  }
  std::vector<glm::vec3> normals = average(m.is_packed() ? packed_normals : m.normals(), glm::vec3(0.0f));
  for (glm::vec3& v : normals)
    if (glm::dot(v, v) > 1e-12f) v = glm::normalize(v);
  out->set_vertices(average(pos, glm::vec3(0.0f)));
  out->set_normals(std::move(normals));
  if (auto t = average(m.is_packed() ? packed_tangents : m.tangents(), glm::vec4(0.0f)); !t.empty())
    out->set_tangents(std::move(t));
  if (auto c = average(m.colors(), glm::vec4(0.0f)); !c.empty()) out->colors() = std::move(c);
  for (int ch = 0; ch < Mesh::kChannels; ++ch) {
    if (m.uv_dimension(ch) == 0) continue;
    std::vector<glm::vec4> channel;
    if (m.is_packed()) m.get_uvs(ch, channel);
    std::vector<glm::vec4> uv = average(m.is_packed() ? channel : m.uvs(ch), glm::vec4(0.0f));
    if (uv.empty()) continue;
    // Averaged as vec4, then narrowed so that the copy's channel keeps the dimension of the
    // source's.
    if (m.uv_dimension(ch) == 2) {
      std::vector<glm::vec2> v2(uv.size());
      for (size_t i = 0; i < uv.size(); ++i) v2[i] = glm::vec2(uv[i]);
      out->set_uvs(ch, v2);
    } else if (m.uv_dimension(ch) == 3) {
      std::vector<glm::vec3> v3(uv.size());
      for (size_t i = 0; i < uv.size(); ++i) v3[i] = glm::vec3(uv[i]);
      out->set_uvs(ch, v3);
    } else {
      out->set_uvs(ch, uv);
    }
  }
  out->set_submesh_count(m.submesh_count());
  for (int s = 0; s < m.submesh_count(); ++s) {
    const auto& tris = m.triangles(s);
    std::vector<uint32_t> kept;
    kept.reserve(tris.size() / 4);
    for (size_t k = 0; k + 2 < tris.size(); k += 3) {
      if (tris[k] >= pos.size() || tris[k + 1] >= pos.size() || tris[k + 2] >= pos.size()) continue;
      uint32_t a = to[tris[k]], b = to[tris[k + 1]], c = to[tris[k + 2]];
      if (a == b || b == c || a == c) continue;  // collapsed into a cube
      kept.insert(kept.end(), {a, b, c});
    }
    // Set even when no triangle is left, so submesh numbers still match the source's.
    out->set_triangles(std::move(kept), s);
  }
  return out;
}

}  // namespace dd::client
