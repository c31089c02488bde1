// Smoothing the normals of a large mesh for the outline: a faceted height field where every quad has
// its own four vertices, so each inner position is shared by four vertices with different normals.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/gfx/mesh.hpp"
#include "render/object_outline.hpp"

namespace {

dd::Mesh faceted_grid(int64_t vertices) {
  int side = static_cast<int>(std::sqrt(static_cast<double>(vertices) / 4.0));
  std::vector<glm::vec3> pos, nrm;
  pos.reserve(static_cast<size_t>(side) * side * 4);
  nrm.reserve(pos.capacity());
  auto height = [](int x, int z) { return std::sin(x * 0.37f) * std::cos(z * 0.23f) * 2.0f; };
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) {
      glm::vec3 a(x * 0.1f, height(x, z), z * 0.1f), b((x + 1) * 0.1f, height(x + 1, z), z * 0.1f);
      glm::vec3 c((x + 1) * 0.1f, height(x + 1, z + 1), (z + 1) * 0.1f),
          d(x * 0.1f, height(x, z + 1), (z + 1) * 0.1f);
      glm::vec3 n = glm::normalize(glm::cross(c - a, b - a));
      for (const glm::vec3& p : {a, b, c, d}) {
        pos.push_back(p);
        nrm.push_back(n);
      }
    }
  dd::Mesh m;
  m.set_vertices(std::move(pos));
  m.set_normals(std::move(nrm));
  return m;
}

void BM_SmoothNormals(benchmark::State& state) {
  dd::Mesh mesh = faceted_grid(state.range(0));
  for (auto _ : state) {
    auto smooth = ObjectOutline::SmoothNormals(mesh);
    benchmark::DoNotOptimize(smooth.data());
  }
  state.counters["vertices"] = static_cast<double>(mesh.vertex_count());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.vertex_count()));
}
BENCHMARK(BM_SmoothNormals)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
