#pragma once
// Mesh: geometry as data (no drawing): vertices, normals, tangents, texture-coordinate channels 0-7
// (each holding 2-, 3- or 4-component vectors), and submeshes with their triangle lists. Shared between
// renderers and colliders through std::shared_ptr; main thread only once published (the terrain builds
// chunk meshes on workers and hands them over whole). `version` grows with every change so the window
// knows when to upload again.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace dd {

class Mesh {
 public:
  static constexpr int kChannels = 8;

  std::string name;

  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  size_t vertex_count() const { return vertices_.size(); }
  void set_vertices(std::vector<glm::vec3> v) {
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
  int uv_dimension(int channel) const { return valid(channel) ? uv_dim_[channel] : 0; }
  // Raw channel data as vec4 (unused components 0).
  const std::vector<glm::vec4>& uvs(int channel) const {
    static const std::vector<glm::vec4> empty;
    return valid(channel) ? uvs_[channel] : empty;
  }
  void get_uvs(int channel, std::vector<glm::vec2>& out) const {
    out.clear();
    for (auto& v : uvs(channel)) out.emplace_back(v.x, v.y);
  }
  void get_uvs(int channel, std::vector<glm::vec3>& out) const {
    out.clear();
    for (auto& v : uvs(channel)) out.emplace_back(v.x, v.y, v.z);
  }
  void get_uvs(int channel, std::vector<glm::vec4>& out) const { out = uvs(channel); }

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
  const std::vector<uint32_t>& triangles(int submesh) const {
    static const std::vector<uint32_t> empty;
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

  std::vector<glm::vec3> vertices_, normals_;
  std::vector<glm::vec4> tangents_, colors_;
  std::vector<glm::vec4> uvs_[kChannels];
  int uv_dim_[kChannels] = {};
  std::vector<std::vector<uint32_t>> submeshes_ = std::vector<std::vector<uint32_t>>(1);
  uint64_t version_ = 1;
};

}  // namespace dd
