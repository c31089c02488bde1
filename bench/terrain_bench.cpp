// Terrain benchmarks: meshing, digs through the service (immediate and queued), persistence, memory.
// Dig benchmarks dig at random surface points (a third of them on chunk borders, a third on chunk
// corners) and report the median and 99th percentile as p50_us / p99_us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/files/files.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "state/json_files_data.hpp"

namespace dd {
namespace {

using Clock = std::chrono::steady_clock;

double us_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void report(benchmark::State& state, std::vector<double> us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

struct BenchDir {
  std::filesystem::path path;
  BenchDir() {
    path =
        std::filesystem::temp_directory_path() / ("digdeep-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path);
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::shared_ptr<const HeightTerrainData>& game_height() {
  static auto h = std::make_shared<const HeightTerrainData>(generate_game_height_terrain());
  return h;
}

// A headless engine with the game's terrain scene.
struct GameTerrain {
  BenchDir dir;
  std::unique_ptr<Engine> engine;
  TerrainDigService* service = nullptr;
  HeightTerrain* height = nullptr;
  explicit GameTerrain(const std::filesystem::path* reuse = nullptr, bool headless = true) {
    Log::set_stderr(false);
    EngineConfig cfg;
    cfg.data_dir = reuse ? *reuse : dir.path;
    cfg.headless = headless;
    engine = std::make_unique<Engine>(cfg);
    engine->scenes().add(
        {"Game",
         [](Scene& s) {
           auto l = game_terrain_layout();
           auto* h = s.create("Terrain");
           h->transform().set_position(l.terrain_position);
           h->layer = layer::Terrain;
           auto* ht = h->add_component<HeightTerrain>();
           ht->data = game_height();
           ht->hole_min = l.hole_min(), ht->hole_max = l.hole_max();
           auto* o = s.create("Dig Terrain");
           o->transform().set_position(l.volume.origin);
           auto* st = o->add_component<TerrainDigSettings>();
           st->chunks = l.volume.chunks;
           st->voxel_size = l.volume.voxel_size;
           o->add_component<TerrainDigService>();
         },
         nullptr,
         // As the game loads it: the preparation meshes the stored ground.
         [](Engine& e) -> SceneEntry::Prepare {
           auto stored = std::make_shared<StoredChunks>(TerrainDigService::stored_chunks(e));
           return [stored](LoadProgress& p) -> std::any {
             auto l = game_terrain_layout();
             return prepare_terrain(l.volume, {game_height(), l.terrain_position, 0}, p, std::move(*stored));
           };
         }});
    engine->scenes().load("Game");
    engine->run_frame();
    service = engine->find_component<TerrainDigService>();
    height = engine->find_component<HeightTerrain>();
  }
  // Surface points inside the volume; every third on a chunk border, every third on a chunk corner.
  std::vector<glm::vec3> dig_points(size_t n, float margin, uint64_t seed = 7) const {
    std::mt19937_64 rng(seed);
    auto shape = service->volume_shape();
    float ext = static_cast<float>(shape.chunks.x * kChunkSize) * shape.voxel_size;
    float chunk_m = kChunkSize * shape.voxel_size;
    std::uniform_real_distribution<float> u(margin, ext - margin);
    std::vector<glm::vec3> out;
    for (size_t i = 0; i < n; ++i) {
      float x = u(rng), z = u(rng);
      if (i % 3 >= 1) x = std::clamp(std::round(x / chunk_m) * chunk_m, chunk_m, ext - chunk_m);
      if (i % 3 == 2) z = std::clamp(std::round(z / chunk_m) * chunk_m, chunk_m, ext - chunk_m);
      glm::vec3 w = shape.origin + glm::vec3(x, 0, z);
      w.y = height->height_at(w);
      out.push_back(w);
    }
    return out;
  }
};

GameTerrain& shared_game() {
  static GameTerrain g;
  return g;
}

void BM_MeshChunk(benchmark::State& state) {
  auto l = game_terrain_layout();
  VoxelVolume v(l.volume.chunks, l.volume.voxel_size);
  generate_volume(v, l.volume, {game_height(), l.terrain_position, 0});
  // The chunk with the median triangle count among those the surface cuts.
  auto all = mesh_all(v, 0);
  std::sort(all.begin(), all.end(),
            [](auto& a, auto& b) { return a.grid->triangle_count() < b.grid->triangle_count(); });
  glm::ivec3 c = all[all.size() / 2].chunk;
  auto samples = std::make_unique<PaddedSamples>();
  v.gather(c, *samples);
  ChunkMesher mesher;
  size_t tris = 0;
  for (auto _ : state) {
    auto m = mesher.mesh(*samples, c, v.voxel_size(), 0);
    tris = m.grid->triangle_count();
    state.counters["vertices"] = static_cast<double>(m.mesh->vertices().size());
    benchmark::DoNotOptimize(m);
  }
  state.counters["triangles"] = static_cast<double>(tris);
  state.counters["surface_chunks"] = static_cast<double>(all.size());
}
BENCHMARK(BM_MeshChunk)->Unit(benchmark::kMicrosecond);

void BM_MeshChunkUniform(benchmark::State& state) {
  auto samples = std::make_unique<PaddedSamples>();
  samples->fill(state.range(0) ? kGroundDistance : kAirDistance, 0);
  ChunkMesher mesher;
  for (auto _ : state) benchmark::DoNotOptimize(mesher.mesh(*samples, {0, 0, 0}, 0.25f, 0));
}
BENCHMARK(BM_MeshChunkUniform)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DigSync(benchmark::State& state, float size) {
  auto& g = shared_game();
  auto pts = g.dig_points(4096, size + 1.0f, static_cast<uint64_t>(size * 100));
  std::vector<double> us;
  size_t i = 0, chunks = 0;
  for (auto _ : state) {
    glm::vec3 p = pts[i++ % pts.size()];
    auto t0 = Clock::now();
    g.service->modify(Modification{.point = p, .opacity = 0.5f, .size = size});
    double t = us_since(t0);
    us.push_back(t);
    chunks += g.service->last_edit_meshed_chunks();
    state.SetIterationTime(t * 1e-6);
    // Put the ground back so later digs meet ground again (not timed).
    g.service->modify(Modification{.point = p, .action = ActionType::Add, .size = size * 1.05f});
  }
  report(state, us);
  state.counters["chunks_per_dig"] = static_cast<double>(chunks) / static_cast<double>(state.iterations());
}

void BM_DigQueuedFrame(benchmark::State& state) {
  // As in the window: a headless run's swap step waits for the workers so runs repeat, which would
  // put the whole dig into the frame.
  static GameTerrain g(nullptr, false);
  auto pts = g.dig_points(1024, 1.5f, 99);
  std::vector<double> frame_us, swap_us;
  size_t i = 0;
  for (auto _ : state) {
    glm::vec3 p = pts[i++ % pts.size()];
    bool done = false;
    auto t0 = Clock::now();
    g.service->modify_queued(Modification{.point = p, .opacity = 0.5f, .size = 0.5f},
                             [&done] { done = true; });
    double queue_us = us_since(t0);
    double total = 0;
    bool first = true;
    while (!done) {
      auto f0 = Clock::now();
      g.engine->run_frame();
      double t = us_since(f0) + (first ? queue_us : 0.0);
      first = false;
      frame_us.push_back(t);
      total += t;
      if (done) swap_us.push_back(t);
    }
    state.SetIterationTime(total * 1e-6);
    g.service->modify(Modification{.point = p, .action = ActionType::Add, .size = 0.55f});
  }
  report(state, frame_us);
  std::sort(swap_us.begin(), swap_us.end());
  if (!swap_us.empty()) state.counters["swap_frame_p50_us"] = swap_us[swap_us.size() / 2];
  state.counters["frames_per_dig"] =
      static_cast<double>(frame_us.size()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DigQueuedFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A dug terrain: 300 holes of the shop's sizes scattered over the volume.
GameTerrain& dug_game() {
  static GameTerrain* g = [] {
    auto* t = new GameTerrain();
    auto pts = t->dig_points(300, 2.0f, 5);
    for (size_t i = 0; i < pts.size(); ++i)
      t->service->modify(
          Modification{.point = pts[i], .opacity = 0.5f, .size = 0.5f + static_cast<float>(i % 4) * 0.5f});
    return t;
  }();
  return *g;
}

// Points `above` metres over the dug surface, found by a ray from the top of the volume.
std::vector<glm::vec3> dug_surface_points(GameTerrain& g, uint64_t seed, float above) {
  auto& w = PhysicsWorld::of(*g.engine);
  auto pts = g.dig_points(1024, 2.0f, seed);
  for (auto& p : pts) {
    p.y = g.service->volume_shape().origin.y + 32.0f;
    p.y = w.raycast(p, {0, -1, 0}, 64, layer_bit(layer::Terrain))->point.y + above;
  }
  return pts;
}

// `query` answers yes or no at a point; reports how often it said yes.
template <class Query>
void run_queries(benchmark::State& state, const std::vector<glm::vec3>& pts, const char* counter,
                 Query query) {
  size_t i = 0, yes = 0;
  for (auto _ : state) yes += query(pts[i++ % pts.size()]) ? 1 : 0;
  state.counters[counter] = static_cast<double>(yes) / static_cast<double>(state.iterations());
}

void BM_OverlapSphereTerrain(benchmark::State& state) {
  auto& g = dug_game();
  auto& w = PhysicsWorld::of(*g.engine);
  run_queries(state, dug_surface_points(g, 11, 0.0f), "touching",
              [&w](glm::vec3 p) { return !w.overlap_sphere(p, 0.75f, layer_bit(layer::Terrain)).empty(); });
}
BENCHMARK(BM_OverlapSphereTerrain)->Unit(benchmark::kMicrosecond);

void BM_RaycastShortTerrain(benchmark::State& state) {
  auto& g = dug_game();
  auto& w = PhysicsWorld::of(*g.engine);
  run_queries(state, dug_surface_points(g, 13, 0.3f), "hit", [&w](glm::vec3 p) {
    return w.raycast(p, {0, -1, 0}, 0.5f, layer_bit(layer::Terrain)).has_value();
  });
}
BENCHMARK(BM_RaycastShortTerrain)->Unit(benchmark::kMicrosecond);

// Digs in `n` different surface chunks from the `first`-th on (one small dig at the middle of each
// chunk column, `depth` below the ground).
void dig_chunks(GameTerrain& g, int n, float depth = 0, int first = 0) {
  auto shape = g.service->volume_shape();
  float chunk_m = kChunkSize * shape.voxel_size;
  const int columns = shape.chunks.x * shape.chunks.z;
  for (int j = 0; j < n; ++j) {
    const int k = (first + j) % columns;
    glm::vec3 w =
        shape.origin + glm::vec3((static_cast<float>(k % shape.chunks.x) + 0.5f) * chunk_m, 0,
                                 (static_cast<float>(k / shape.chunks.x % shape.chunks.z) + 0.5f) * chunk_m);
    w.y = g.height->height_at(w) - depth;
    g.service->modify(Modification{.point = w, .size = 0.5f});
  }
}

// What the store holds of the terrain: chunks, and their mean size.
void count_stored(benchmark::State& state, GameTerrain& g) {
  auto stored = PreferenceStore::of(*g.engine).blobs(BlobTable::Chunks);
  size_t bytes = 0;
  for (auto& [name, b] : stored) bytes += b.size();
  state.counters["chunks_stored"] = static_cast<double>(stored.size());
  state.counters["bytes_per_chunk"] =
      stored.empty() ? 0 : static_cast<double>(bytes) / static_cast<double>(stored.size());
}

// Persisting again after 100 chunks were dug and persisted once: only what was dug since is written.
void BM_TerrainPersistAll(benchmark::State& state) {
  GameTerrain g;
  dig_chunks(g, static_cast<int>(state.range(0)));
  for (auto _ : state) g.service->persist_all();
  state.counters["chunks_written"] = static_cast<double>(PreferenceStore::of(*g.engine).last_commit_writes());
  count_stored(state, g);
}
BENCHMARK(BM_TerrainPersistAll)->Arg(100)->Unit(benchmark::kMillisecond);

// Persisting 100 chunks all dug since the last persist, in one commit.
void BM_TerrainPersistDug(benchmark::State& state) {
  GameTerrain g;
  float depth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    depth += 0.05f;
    dig_chunks(g, static_cast<int>(state.range(0)), depth);
    state.ResumeTiming();
    g.service->persist_all();
  }
  state.counters["chunks_written"] = static_cast<double>(PreferenceStore::of(*g.engine).last_commit_writes());
  count_stored(state, g);
}
BENCHMARK(BM_TerrainPersistDug)->Arg(100)->Unit(benchmark::kMillisecond);

// One frame's commit as play makes it: a grab and a sale (preferences and the found-items document)
// and three chunks dug in the frame, on a data folder beside the real one (its file system), the
// found-items file's replacement included.
void BM_FrameCommit(benchmark::State& state) {
  const auto dir =
      default_data_dir().parent_path() / ("digdeep-bench-" + std::to_string(std::random_device{}()));
  if (!ensure_dir(dir)) {
    state.SkipWithError("no data folder");
    return;
  }
  {
    GameTerrain g(&dir);
    auto* found = g.engine->active_scene()->create("JsonFiles")->add_component<JsonFiles_Data>();
    auto& prefs = PreferenceStore::of(*g.engine);
    for (int i = 0; i < 8; ++i) found->SetData({"Find " + std::to_string(i), 1, 10 + i}, -1);
    prefs.commit();
    int k = 8, coins = 0;
    for (auto _ : state) {
      state.PauseTiming();
      dig_chunks(g, 3, 0.02f * static_cast<float>(k), k * 3);
      found->SetData({"Find " + std::to_string(k), 1, 10 + k}, -1);  // a grab
      prefs.set_int("Item" + std::to_string(k % 44), 3);
      const std::string sold = "Find " + std::to_string(k - 8);  // a sale
      coins += found->ItemValues(found->CheckItem(sold)).Price;
      found->RemoveData(sold);
      prefs.set_int("CoinCounter", coins);
      prefs.set_int("BagFill", 8);
      ++k;
      state.ResumeTiming();
      if (!prefs.commit()) state.SkipWithError("commit failed");
    }
    state.counters["rows_written"] = static_cast<double>(prefs.last_commit_writes());
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_FrameCommit)->Unit(benchmark::kMillisecond);

// A whole scene load of the game terrain (generation, meshing, applying persisted chunks) with `n`
// dug chunks stored: a hundred chunk columns dug at the surface, then a chunk layer deeper, and so on.
void BM_TerrainLoad(benchmark::State& state) {
  BenchDir dir;
  {
    GameTerrain g(&dir.path);
    const int n = static_cast<int>(state.range(0));
    const auto shape = g.service->volume_shape();
    const int columns = shape.chunks.x * shape.chunks.z;
    for (int layer = 0; layer * columns < n; ++layer)
      dig_chunks(g, std::min(columns, n - layer * columns),
                 static_cast<float>(layer * kChunkSize) * shape.voxel_size);
    g.service->persist_all();
  }
  size_t stored = 0;
  for (auto _ : state) {
    GameTerrain g(&dir.path);
    benchmark::DoNotOptimize(g.service);
    state.PauseTiming();
    stored = PreferenceStore::of(*g.engine).blobs(BlobTable::Chunks).size();
    state.ResumeTiming();
  }
  state.counters["chunks_stored"] = static_cast<double>(stored);
}
BENCHMARK(BM_TerrainLoad)->Arg(0)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_TerrainMemory(benchmark::State& state) {
  auto& g = shared_game();
  for (auto _ : state) benchmark::DoNotOptimize(g.service->voxel_memory_bytes());
  // Mixed chunks as they are held (the chunk record and its voxel arrays), in the game's volume.
  auto l = game_terrain_layout();
  VoxelVolume v(l.volume.chunks, l.volume.voxel_size);
  generate_volume(v, l.volume, {game_height(), l.terrain_position, 0});
  size_t mixed = 0, mixed_bytes = 0;
  for (int n = 0; n < static_cast<int>(v.chunk_total()); ++n)
    if (const VoxelChunk& ch = v.chunk(v.chunk_coord(n)); !ch.uniform()) {
      ++mixed;
      mixed_bytes += ch.memory_bytes();
    }
  // A table the grid shares with its mesh counts once.
  size_t mesh_bytes = 0, triangles = 0;
  for (auto* c : g.service->chunk_objects()) {
    const Mesh& m = *c->mesh();
    const TriangleGrid& grid = *c->grid();
    mesh_bytes += m.memory_bytes() + grid.cell_memory_bytes();
    if (grid.positions.data() != m.vertices().data()) mesh_bytes += grid.positions.size() * sizeof(glm::vec3);
    if (grid.indices.data() != m.triangles(0).data()) mesh_bytes += grid.indices.size() * sizeof(uint32_t);
    triangles += m.triangle_count();
  }
  state.counters["bytes_per_voxel_mixed"] =
      static_cast<double>(mixed_bytes) / (static_cast<double>(mixed) * kChunkVoxels);
  state.counters["mixed_chunks"] = static_cast<double>(mixed);
  state.counters["voxel_MB"] = static_cast<double>(g.service->voxel_memory_bytes()) / 1e6;
  state.counters["mesh_collider_MB"] = static_cast<double>(mesh_bytes) / 1e6;
  state.counters["bytes_per_triangle"] = static_cast<double>(mesh_bytes) / static_cast<double>(triangles);
  state.counters["total_MB"] = static_cast<double>(g.service->voxel_memory_bytes() + mesh_bytes) / 1e6;
}
BENCHMARK(BM_TerrainMemory)->Iterations(1);

[[maybe_unused]] const bool kRegistered = [] {
  for (float s : {0.5f, 1.0f, 2.0f, 4.0f}) {
    std::string name = "BM_DigSync/" + (s == 0.5f ? std::string("0.5") : std::to_string(static_cast<int>(s)));
    benchmark::RegisterBenchmark(name.c_str(), [s](benchmark::State& st) { BM_DigSync(st, s); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
}  // namespace dd
