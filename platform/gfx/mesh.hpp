#pragma once
// Mesh: geometry as data (no drawing): vertices, normals, tangents, texture-coordinate channels 0-7
// (each holding 2-, 3- or 4-component vectors), and submeshes with their triangle lists. A mesh built
// in bulk (a terrain chunk) may instead keep everything but its positions as PackedVertex, with a
// PackedLayout saying which channels its weight bytes stand for; normal_at, uv_at, tangent_at and
// get_uvs read either kind, while normals(), tangents() and uvs() hold only float data. Shared between
// renderers and colliders through std::shared_ptr; main thread only once published (the terrain builds
// chunk meshes on workers and hands them over whole). `version` grows with every change so the window
// knows when to upload again.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/base/shared_array.hpp"
#include "platform/gfx/packed_vertex.hpp"

namespace dd {

// Which 4-weight set (weights[4s..4s+3] of a PackedVertex) each texture-coordinate channel and the
// tangent stand for; -1 none. Channel 0 is always the half-float texture coordinates. A tangent
// without a set is derived from the normal.
struct PackedLayout {
  static constexpr int kChannels = 8;
  int8_t channel_set[kChannels] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int8_t tangent_set = -1;
};

class Mesh {
 public:
  static constexpr int kChannels = PackedLayout::kChannels;

  std::string name;

  const std::vector<glm::vec3>& vertices() const { return vertices_.vector(); }
  size_t vertex_count() const { return vertices_.size(); }
  void set_vertices(std::vector<glm::vec3> v) {
    vertices_ = std::move(v);
    ++version_;
  }
  // The positions as a shared array (a collision grid may hold the same one instead of a copy).
  const SharedArray<glm::vec3>& shared_vertices() const { return vertices_; }
  void share_vertices(SharedArray<glm::vec3> v) {
    vertices_ = std::move(v);
    ++version_;
  }
  const std::vector<glm::vec3>& normals() const { return normals_; }
  void set_normals(std::vector<glm::vec3> n) {
    normals_ = std::move(n);
    ++version_;
  }
  const std::vector<glm::vec4>& tangents() const { return tangents_; }
  void set_tangents(std::vector<glm::vec4> t) {
    tangents_ = std::move(t);
    ++version_;
  }
  std::vector<glm::vec4>& colors() { return colors_; }  // optional per-vertex colours
  const std::vector<glm::vec4>& colors() const { return colors_; }

  // Texture-coordinate channels. Stored as vec4 with the dimension they were set with (0: empty).
  void set_uvs(int channel, const std::vector<glm::vec2>& uv) { set_uvs_impl(channel, uv, 2); }
  void set_uvs(int channel, const std::vector<glm::vec3>& uv) { set_uvs_impl(channel, uv, 3); }
  void set_uvs(int channel, const std::vector<glm::vec4>& uv) { set_uvs_impl(channel, uv, 4); }
  // Takes a channel's vectors as they are (no per-vertex copy); `dim` (1-4) is how many components
  // count, the rest must be 0. For meshes built in bulk on a worker.
  void adopt_uvs(int channel, std::vector<glm::vec4> uv, int dim) {
    if (!valid(channel)) return;
    uvs_[channel] = std::move(uv);
    uv_dim_[channel] = uvs_[channel].empty() ? 0 : dim;
    ++version_;
  }
  int uv_dimension(int channel) const {
    if (!valid(channel)) return 0;
    if (is_packed()) return channel == 0 ? 2 : layout_.channel_set[channel] >= 0 ? 4 : 0;
    return uv_dim_[channel];
  }
  // Raw channel data as vec4 (unused components 0).
  const std::vector<glm::vec4>& uvs(int channel) const {
    static const std::vector<glm::vec4> empty;
    return valid(channel) ? uvs_[channel] : empty;
  }
  void get_uvs(int channel, std::vector<glm::vec2>& out) const { get_uvs_impl(channel, out); }
  void get_uvs(int channel, std::vector<glm::vec3>& out) const { get_uvs_impl(channel, out); }
  void get_uvs(int channel, std::vector<glm::vec4>& out) const {
    if (is_packed()) return get_uvs_impl(channel, out);
    out = uvs(channel);
  }

  // Packed vertices: everything but the positions, which stay in vertices(). Setting them drops the
  // float normals, tangents and channels (they would describe the same vertices twice).
  bool is_packed() const { return !packed_.empty(); }
  const std::vector<PackedVertex>& packed() const { return packed_; }
  const PackedLayout& packed_layout() const { return layout_; }
  void set_packed(std::vector<PackedVertex> p, const PackedLayout& layout) {
    packed_ = std::move(p);
    layout_ = layout;
    normals_.clear();
    tangents_.clear();
    for (int c = 0; c < kChannels; ++c) uvs_[c].clear(), uv_dim_[c] = 0;
    ++version_;
  }

  // One vertex's attribute, from whichever kind the mesh keeps (zero where it has none).
  glm::vec3 normal_at(size_t v) const {
    if (is_packed()) return v < packed_.size() ? packed::unpack_normal(packed_[v].normal) : glm::vec3(0.0f);
    return v < normals_.size() ? normals_[v] : glm::vec3(0.0f);
  }
  glm::vec4 uv_at(int channel, size_t v) const {
    if (!valid(channel)) return glm::vec4(0.0f);
    if (!is_packed()) return v < uvs_[channel].size() ? uvs_[channel][v] : glm::vec4(0.0f);
    if (v >= packed_.size()) return glm::vec4(0.0f);
    const PackedVertex& p = packed_[v];
    if (channel == 0) return {packed::from_half(p.uv[0]), packed::from_half(p.uv[1]), 0.0f, 0.0f};
    return weight_set(p, layout_.channel_set[channel]);
  }
  glm::vec4 tangent_at(size_t v) const {
    if (!is_packed()) return v < tangents_.size() ? tangents_[v] : glm::vec4(0.0f);
    if (v >= packed_.size()) return glm::vec4(0.0f);
    if (layout_.tangent_set >= 0) return weight_set(packed_[v], layout_.tangent_set);
    // Along x, bent into the surface.
    const glm::vec3 n = packed::unpack_normal(packed_[v].normal);
    glm::vec3 t = glm::vec3(1, 0, 0) - n * n.x;
    const float l = glm::dot(t, t);
    t = l > 1e-8f ? t * (1.0f / std::sqrt(l)) : glm::vec3(0, 0, 1);
    return glm::vec4(t, 1.0f);
  }

  // Submeshes. A fresh mesh has one (empty) submesh.
  int submesh_count() const { return static_cast<int>(submeshes_.size()); }
  void set_submesh_count(int n) {
    submeshes_.resize(n < 0 ? 0 : static_cast<size_t>(n));
    ++version_;
  }
  void set_triangles(std::vector<uint32_t> tris, int submesh) {
    if (submesh < 0) return;
    if (submesh >= submesh_count()) submeshes_.resize(static_cast<size_t>(submesh) + 1);
    submeshes_[submesh] = std::move(tris);
    ++version_;
  }
  void share_triangles(SharedArray<uint32_t> tris, int submesh) {
    if (submesh < 0) return;
    if (submesh >= submesh_count()) submeshes_.resize(static_cast<size_t>(submesh) + 1);
    submeshes_[submesh] = std::move(tris);
    ++version_;
  }
  const std::vector<uint32_t>& triangles(int submesh) const { return shared_triangles(submesh).vector(); }
  const SharedArray<uint32_t>& shared_triangles(int submesh) const {
    static const SharedArray<uint32_t> empty;
    return submesh >= 0 && submesh < submesh_count() ? submeshes_[submesh] : empty;
  }
  // Every submesh's triangles, in submesh order.
  std::vector<uint32_t> triangles() const {
    std::vector<uint32_t> all;
    for (auto& s : submeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
  }
  size_t triangle_count() const {
    size_t n = 0;
    for (auto& s : submeshes_) n += s.size() / 3;
    return n;
  }

  // The bytes of vertex and triangle data it holds.
  size_t memory_bytes() const {
    size_t n = vertices_.size() * sizeof(glm::vec3) + normals_.size() * sizeof(glm::vec3) +
               (tangents_.size() + colors_.size()) * sizeof(glm::vec4) +
               packed_.size() * sizeof(PackedVertex);
    for (const auto& c : uvs_) n += c.size() * sizeof(glm::vec4);
    for (const auto& s : submeshes_) n += s.size() * sizeof(uint32_t);
    return n;
  }

  uint64_t version() const { return version_; }
  void touch() { ++version_; }

 private:
  static bool valid(int c) { return c >= 0 && c < kChannels; }
  template <class V>
  void set_uvs_impl(int channel, const std::vector<V>& uv, int dim) {
    if (!valid(channel)) return;
    auto& dst = uvs_[channel];
    dst.resize(uv.size());
    for (size_t i = 0; i < uv.size(); ++i) {
      glm::vec4 v(0.0f);
      for (int k = 0; k < dim; ++k) v[k] = uv[i][k];
      dst[i] = v;
    }
    uv_dim_[channel] = uv.empty() ? 0 : dim;
    ++version_;
  }

  static glm::vec4 weight_set(const PackedVertex& p, int set) {
    if (set < 0 || set >= PackedVertex::kWeights / 4) return glm::vec4(0.0f);
    const uint8_t* w = p.weights + 4 * set;
    return {packed::from_unorm8(w[0]), packed::from_unorm8(w[1]), packed::from_unorm8(w[2]),
            packed::from_unorm8(w[3])};
  }
  template <class V>
  void get_uvs_impl(int channel, std::vector<V>& out) const {
    out.clear();
    if (uv_dimension(channel) == 0) return;
    if (!is_packed()) {
      for (const auto& v : uvs_[channel]) out.push_back(V(v));
      return;
    }
    // Decoded in one pass with the set resolved once (the texture probe reads whole channels a frame).
    out.resize(packed_.size());
    V* dst = out.data();
    if (channel == 0) {
      for (const PackedVertex& p : packed_)
        *dst++ = V(glm::vec4(packed::from_half(p.uv[0]), packed::from_half(p.uv[1]), 0.0f, 0.0f));
      return;
    }
    const int set = layout_.channel_set[channel];
    for (const PackedVertex& p : packed_) {
      const uint8_t* w = p.weights + 4 * set;
      *dst++ = V(glm::vec4(w[0], w[1], w[2], w[3]) * (1.0f / 255.0f));
    }
  }

  std::vector<glm::vec3> normals_;
  std::vector<PackedVertex> packed_;
  PackedLayout layout_;
  std::vector<glm::vec4> tangents_, colors_;
  std::vector<glm::vec4> uvs_[kChannels];
  int uv_dim_[kChannels] = {};
  SharedArray<glm::vec3> vertices_;
  std::vector<SharedArray<uint32_t>> submeshes_ = std::vector<SharedArray<uint32_t>>(1);
  uint64_t version_ = 1;
};

}  // namespace dd
