#include "platform/terrain/terrain_dig_service.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/files/files.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/terrain/chunk_file.hpp"
#include "platform/terrain/terrain_workers.hpp"

namespace dd {

HeightTerrain* TerrainChunk::terrain() const {
  return service_ ? service_->height_terrain.get() : nullptr;
}
MeshCollider* TerrainChunk::collider() const {
  return get_component<MeshCollider>();
}
int TerrainChunk::material_type() const {
  return service_ ? service_->material_type() : 0;
}

struct TerrainDigService::Batch {
  uint64_t ticket = 0;
  std::vector<ChunkMeshData> meshes;
  std::function<void()> completion;
};

struct TerrainDigService::Core {
  // The volume and the order of edits: edit `ticket` waits until every earlier one is applied.
  mutable std::mutex volume_mutex;
  std::condition_variable turn;
  VoxelVolume volume;
  uint64_t next_ticket = 1, applied_ticket = 0;

  std::mutex results_mutex;
  std::vector<Batch> results;

  struct Slot {
    Ref<TerrainChunk> chunk;
    uint64_t ticket = 0;  // edit whose mesh is shown
  };
  std::vector<Slot> slots;
  std::unique_ptr<TerrainWorkers> workers;
  std::atomic<size_t> last_meshed{0};
};

TerrainDigService::TerrainDigService() : core_(std::make_unique<Core>()) {}
TerrainDigService::~TerrainDigService() {
  if (core_ && core_->workers) core_->workers->wait_idle();
}

void TerrainDigService::on_create() {
  if (!settings) settings = get_component<TerrainDigSettings>();
  if (!settings) settings = object().add_component<TerrainDigSettings>();
  if (!height_terrain) height_terrain = engine().find_component<HeightTerrain>();
  shape_.origin = transform().position();
  shape_.chunks = glm::max(settings->chunks, glm::ivec3(1));
  shape_.voxel_size = settings->voxel_size > 0 ? settings->voxel_size : 0.25f;
  shape_.material_type = settings->material_type;

  if (height_terrain) {
    source_.terrain = height_terrain->data;
    source_.position = height_terrain->position();
  } else {
    source_.flat_height =
        shape_.origin.y + static_cast<float>(shape_.chunks.y * kChunkSize) * shape_.voxel_size * 0.5f;
  }
  if (!prepared)
    if (auto* p = std::any_cast<std::shared_ptr<PreparedTerrain>>(&object().scene().prepared()))
      prepared = *p;
  if (prepared && !(prepared->shape == shape_)) {
    Log::warning("terrain: the prepared terrain does not match the service's settings; generating it again");
    prepared.reset();
  }
  // Without a preparation during the scene load, it runs here.
  if (!prepared) prepared = prepare_volume(shape_, source_, nullptr, stored_chunks(engine()));
  std::vector<glm::ivec3> remesh;
  if (!load_persisted(prepared->volume, remesh, std::move(prepared->applied))) {
    // A chunk the preparation put in place is no longer stored (the store was cleared meanwhile):
    // only generating the ground again takes it back out.
    Log::line("terrain: the stored terrain changed while the scene loaded; generating it again");
    prepared = prepare_volume(shape_, source_, nullptr, stored_chunks(engine()));
    remesh.clear();
    load_persisted(prepared->volume, remesh, std::move(prepared->applied));
  }
  core_->volume = std::move(prepared->volume);
  std::vector<ChunkMeshData> meshes = std::move(prepared->meshes);
  prepared.reset();
  core_->slots.resize(core_->volume.chunk_total());

  std::set<int> again;
  for (auto c : remesh) again.insert(core_->volume.chunk_number(c));
  for (auto& m : meshes)
    if (!again.count(core_->volume.chunk_number(m.chunk))) apply_mesh(m, 0);
  ChunkMesher mesher;
  auto samples = std::make_unique<PaddedSamples>();
  for (int n : again) {
    glm::ivec3 c = core_->volume.chunk_coord(n);
    ChunkMeshData m{c, nullptr, nullptr};
    if (core_->volume.gather(c, *samples))
      m = mesher.mesh(*samples, c, shape_.voxel_size, shape_.material_type);
    apply_mesh(m, 0);
  }
  core_->workers = std::make_unique<TerrainWorkers>(std::max(1, settings->worker_threads));
  // Dirty chunks go into every commit of the store, so no frame's progress is kept without the
  // ground it was made on.
  if (auto& store = PreferenceStore::of(engine()); store.persistent())
    commit_source_ = store.add_commit_source([this] { stage_dirty_chunks(); });
  // Headless and scripted runs replay the same frames every time (tests, bots, scenarios): there a
  // queued edit is always swapped in at the next swap step instead of whenever its worker finishes.
  swap_hook_ = engine().add_phase_hook(FramePhase::TerrainSwap, [this] {
    if (engine().repeatable()) wait_for_workers();
    swap_finished();
  });
}

void TerrainDigService::on_destroy() {
  if (core_->workers) core_->workers->wait_idle();
  if (commit_source_) {
    // What was dug up to now still goes into this frame's commit.
    swap_finished();
    stage_dirty_chunks();
    PreferenceStore::of(engine()).remove_hook(commit_source_);
    commit_source_ = 0;
  }
  if (swap_hook_) engine().remove_phase_hook(swap_hook_);
  swap_hook_ = 0;
}

bool TerrainDigService::accept(const Modification& m) {
  std::string why = modification_problem(m);
  if (why.empty()) return true;
  Log::warning("terrain: ignored a modification with " + why);
  return false;
}

namespace {
// Chunks to mesh after an edit. Whoever takes part (the editing thread, and for an immediate edit the
// workers too) takes the next chunk until none is left. The editing thread never waits for a worker
// that the system has put to sleep halfway through a chunk: once nothing is left to take it meshes the
// unfinished chunks as well, and whichever copy is finished first is kept (the samples are read-only).
// Each side writes its copies into slots of its own and only then says so, so nobody ever waits for
// a copy being handed over either.
struct MeshWork {
  // kTaken: a worker meshes it. kWorker / kEditor: done, the mesh is in that side's slot.
  enum : uint8_t { kFree, kTaken, kWorker, kEditor };
  std::vector<glm::ivec3> chunks;
  std::vector<std::unique_ptr<PaddedSamples>> samples;
  std::vector<ChunkMeshData> by_worker, by_editor;
  std::unique_ptr<std::atomic<uint8_t>[]> state;
  float voxel_size = 0.25f;
  int material_type = 0;
  std::atomic<size_t> next{0};

  void prepare() {
    by_worker.resize(chunks.size());
    by_editor.resize(chunks.size());
    state = std::make_unique<std::atomic<uint8_t>[]>(chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i) state[i].store(kFree, std::memory_order_relaxed);
  }
  ChunkMeshData mesh(size_t i) const {
    thread_local ChunkMesher mesher;
    return mesher.mesh(*samples[i], chunks[i], voxel_size, material_type);
  }
  void run() {
    for (size_t i; (i = next++) < chunks.size();) {
      uint8_t s = kFree;  // the editing thread may have taken it already
      if (!state[i].compare_exchange_strong(s, kTaken, std::memory_order_acq_rel)) continue;
      by_worker[i] = mesh(i);
      s = kTaken;  // fails when the editing thread has finished its own copy meanwhile
      state[i].compare_exchange_strong(s, kWorker, std::memory_order_acq_rel);
    }
  }
  // The editing thread: its share, then its own copy of every chunk not finished yet; returns the
  // meshes in chunk order.
  std::vector<ChunkMeshData> run_and_finish() {
    run();
    for (size_t i = 0; i < chunks.size(); ++i) {
      uint8_t s = state[i].load(std::memory_order_acquire);
      if (s >= kWorker) continue;
      by_editor[i] = mesh(i);
      while (s < kWorker && !state[i].compare_exchange_weak(s, kEditor, std::memory_order_acq_rel)) {
      }
    }
    std::vector<ChunkMeshData> out;
    out.reserve(chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i)
      out.push_back(
          std::move(state[i].load(std::memory_order_acquire) == kWorker ? by_worker[i] : by_editor[i]));
    return out;
  }
};
}  // namespace

TerrainDigService::Batch TerrainDigService::edit_and_mesh(const Modification& m, uint64_t ticket,
                                                          bool helpers) {
  Batch b;
  b.ticket = ticket;
  auto work = std::make_shared<MeshWork>();
  work->voxel_size = shape_.voxel_size;
  work->material_type = shape_.material_type;
  {
    std::unique_lock lock(core_->volume_mutex);
    core_->turn.wait(lock, [&] { return core_->applied_ticket + 1 == ticket; });
    struct Advance {  // the next edit may go ahead even if this one fails
      Core& core;
      uint64_t t;
      ~Advance() { core.applied_ticket = t; }
    } advance{*core_, ticket};
    Modification local = m;
    local.point -= shape_.origin;
    EditResult r = apply_modification(core_->volume, local);
    for (auto c : r.remesh) {
      auto s = std::make_unique_for_overwrite<PaddedSamples>();  // gather writes every sample
      if (core_->volume.gather(c, *s)) {
        work->chunks.push_back(c);
        work->samples.push_back(std::move(s));
      } else {
        b.meshes.push_back({c, nullptr, nullptr});
      }
    }
  }
  core_->turn.notify_all();
  work->prepare();
  core_->last_meshed.store(work->chunks.size());
  // An immediate edit of many chunks spreads them over the workers as well; they find nothing left to
  // do if this thread got there first. A small one does not: on a busy machine waking the workers
  // costs this thread more than they give back (a 0.5 m dig's 99th percentile rose sixfold), and a
  // few chunks are done about as soon on one thread.
  constexpr size_t kHelpedChunks = 6;
  if (helpers && work->chunks.size() >= kHelpedChunks)
    for (size_t k = 1; k < work->chunks.size() && static_cast<int>(k) <= core_->workers->thread_count(); ++k)
      core_->workers->queue_front([work] { work->run(); });
  for (auto& o : work->run_and_finish()) b.meshes.push_back(std::move(o));
  return b;
}

uint64_t TerrainDigService::take_ticket() {
  std::lock_guard lock(core_->volume_mutex);
  return core_->next_ticket++;
}

void TerrainDigService::modify(const Modification& m) {
  if (!core_->workers || !accept(m)) return;
  Batch b = edit_and_mesh(m, take_ticket(), true);
  apply_batch(b);
}

void TerrainDigService::modify_queued(const Modification& m, std::function<void()> completion) {
  if (!core_->workers) return;
  if (!accept(m)) {
    // Nothing to carry out, but whoever waits for the completion still hears of it.
    if (completion) {
      std::lock_guard lock(core_->results_mutex);
      core_->results.push_back({0, {}, std::move(completion)});
    }
    return;
  }
  uint64_t ticket = take_ticket();
  core_->workers->queue([this, m, ticket, completion = std::move(completion)]() mutable {
    Batch b = edit_and_mesh(m, ticket, false);
    b.completion = std::move(completion);
    std::lock_guard lock(core_->results_mutex);
    core_->results.push_back(std::move(b));
  });
}

void TerrainDigService::swap_finished() {
  std::vector<Batch> done;
  {
    std::lock_guard lock(core_->results_mutex);
    done.swap(core_->results);
  }
  std::stable_sort(done.begin(), done.end(),
                   [](const Batch& a, const Batch& b) { return a.ticket < b.ticket; });
  for (auto& b : done) apply_batch(b);
}

void TerrainDigService::apply_batch(Batch& b) {
  for (auto& m : b.meshes) apply_mesh(m, b.ticket);
  if (b.completion) b.completion();
}

void TerrainDigService::apply_mesh(ChunkMeshData& m, uint64_t ticket) {
  auto& slot = core_->slots[static_cast<size_t>(core_->volume.chunk_number(m.chunk))];
  if (ticket < slot.ticket) return;  // a later edit's mesh is already shown
  slot.ticket = ticket;
  if (m.empty()) {
    if (slot.chunk) slot.chunk->object().destroy();
    slot.chunk.reset();
    return;
  }
  TerrainChunk* ch = slot.chunk.get();
  if (!ch) {
    SceneObject* o = object().create_child("Chunk " + std::to_string(m.chunk.x) + "_" +
                                           std::to_string(m.chunk.y) + "_" + std::to_string(m.chunk.z));
    o->layer = settings ? settings->collision_layer : layer::Terrain;
    o->add_component<MeshFilter>();
    o->add_component<MeshRenderer>()->set_shared_material(chunk_material);
    o->add_component<MeshCollider>();
    ch = o->add_component<TerrainChunk>();
    ch->coord_ = m.chunk;
    ch->service_ = this;
    slot.chunk = ch;
  }
  if (auto* f = ch->get_component<MeshFilter>()) f->shared_mesh = m.mesh;
  if (auto* c = ch->get_component<MeshCollider>()) c->set_grid(m.grid);
  ch->mesh_ = std::move(m.mesh);
  ch->grid_ = std::move(m.grid);
}

void TerrainDigService::finish_pending() {
  if (!core_->workers) return;
  core_->workers->wait_idle();
  swap_finished();
}

void TerrainDigService::wait_for_workers() {
  if (core_->workers) core_->workers->wait_idle();
}

size_t TerrainDigService::last_edit_meshed_chunks() const {
  return core_->last_meshed.load();
}

size_t TerrainDigService::pending_work() const {
  return core_->workers ? core_->workers->outstanding() : 0;
}

float TerrainDigService::distance_at(glm::vec3 world) const {
  std::lock_guard lock(core_->volume_mutex);
  return core_->volume.sample_distance(world - shape_.origin);
}

bool TerrainDigService::dug_out(glm::vec3 world) const {
  const glm::vec3 local = world - shape_.origin;
  const glm::vec3 extent = glm::vec3(shape_.chunks * kChunkSize) * shape_.voxel_size;
  if (glm::any(glm::lessThan(local, glm::vec3(0.0f))) || glm::any(glm::greaterThan(local, extent)))
    return false;
  if (distance_at(world) <= 0.0f) return false;  // ground still
  // The generator fills every column below the source's surface.
  const float ground = source_.terrain
                           ? source_.position.y + source_.terrain->height_at(world.x - source_.position.x,
                                                                             world.z - source_.position.z)
                           : source_.flat_height;
  return world.y < ground;
}

TerrainChunk* TerrainDigService::chunk_object(glm::ivec3 c) const {
  if (!core_->volume.contains_chunk(c) || core_->slots.empty()) return nullptr;
  return core_->slots[static_cast<size_t>(core_->volume.chunk_number(c))].chunk.get();
}

std::vector<TerrainChunk*> TerrainDigService::chunk_objects() const {
  std::vector<TerrainChunk*> out;
  for (auto& s : core_->slots)
    if (auto* c = s.chunk.get()) out.push_back(c);
  return out;
}

size_t TerrainDigService::voxel_memory_bytes() const {
  std::lock_guard lock(core_->volume_mutex);
  return core_->volume.memory_bytes();
}

size_t TerrainDigService::mixed_chunks() const {
  std::lock_guard lock(core_->volume_mutex);
  return core_->volume.mixed_chunk_count();
}

std::filesystem::path TerrainDigService::persist_dir() const {
  if (engine().data_dir().empty()) return {};
  return engine().data_dir() / "terrain";
}

void TerrainDigService::stage_dirty_chunks() {
  // Copies under the lock (a queued edit may be running), encodes outside it.
  std::vector<std::pair<glm::ivec3, VoxelChunk>> dirty;
  {
    std::lock_guard lock(core_->volume_mutex);
    for (auto c : core_->volume.modified_chunks()) {
      dirty.emplace_back(c, core_->volume.chunk(c).clone());
      core_->volume.set_modified(c, false);
    }
  }
  if (dirty.empty()) return;
  auto& store = PreferenceStore::of(engine());
  for (auto& [c, chunk] : dirty)
    store.put_blob(BlobTable::Chunks, chunk_file_name(c),
                   encode_chunk_file(c, shape_.voxel_size, chunk, kChunkCommitLevel));
}

void TerrainDigService::persist_all() {
  finish_pending();
  auto& store = PreferenceStore::of(engine());
  if (!store.persistent()) return;
  // The store writes every dirty chunk with everything else in one commit; a failed commit keeps them
  // staged and has said so once.
  store.commit();
}

void TerrainDigService::delete_all_persisted_data() {
  auto& store = PreferenceStore::of(engine());
  if (store.persistent()) {
    store.clear_blobs(BlobTable::Chunks);
    store.commit();
  }
  auto dir = persist_dir();
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (ec) Log::warning("terrain: cannot delete the persisted terrain: " + ec.message());
}

StoredChunks TerrainDigService::stored_chunks(Engine& engine) {
  auto& store = PreferenceStore::of(engine);
  return store.persistent() ? store.blobs(BlobTable::Chunks) : StoredChunks{};
}

bool TerrainDigService::load_persisted(VoxelVolume& vol, std::vector<glm::ivec3>& remesh,
                                       StoredChunks in_place) {
  auto& store = PreferenceStore::of(engine());
  if (!store.persistent()) return in_place.empty();
  std::set<int> touched;
  std::set<std::string> stored_names;
  // One chunk's bytes, from the store or from a file of an earlier version; false when skipped.
  auto adopt = [&](const std::string& name, std::string_view bytes, const char* what) {
    StoredChunkResult r = decode_stored_chunk(name, bytes, shape_.chunks, shape_.voxel_size);
    if (!r.ok()) {
      Log::warning(std::string("terrain: skipped ") + what + " " + name + " (" + r.problem +
                   "); that chunk stays undug");
      return false;
    }
    vol.chunk(r.coord) = std::move(r.chunk);
    // Loaded as stored: not dirty, so it is written again only when it is dug again.
    vol.set_modified(r.coord, false);
    for (int dz = -1; dz <= 1; ++dz)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          glm::ivec3 n = r.coord + glm::ivec3(dx, dy, dz);
          if (vol.contains_chunk(n)) touched.insert(vol.chunk_number(n));
        }
    return true;
  };
  for (const auto& [name, bytes] : store.blobs(BlobTable::Chunks)) {
    stored_names.insert(name);
    // What the preparation put in place and meshed from these very bytes is done.
    if (auto it = in_place.find(name); it != in_place.end() && it->second == bytes) {
      in_place.erase(it);
      continue;
    }
    in_place.erase(name);
    adopt(name, bytes, "stored chunk");
  }
  if (!in_place.empty()) return false;
  migrate_chunk_files(stored_names, adopt);
  for (int n : touched) remesh.push_back(vol.chunk_coord(n));
  return true;
}

void TerrainDigService::migrate_chunk_files(
    const std::set<std::string>& stored,
    const std::function<bool(const std::string&, std::string_view, const char*)>& adopt) {
  // Earlier versions kept one file a chunk in the data folder. Each good file goes into the store as
  // it is, and is removed only after the commit that holds it; a kill before that finds the file again,
  // and one after it finds the stored copy, which wins.
  auto dir = persist_dir();
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return;
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".vox") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  auto& store = PreferenceStore::of(engine());
  auto migrated = std::make_shared<std::vector<std::filesystem::path>>();
  for (auto& f : files) {
    std::string name = f.filename().string();
    if (stored.count(name)) {
      migrated->push_back(f);  // moved in before a kill: the stored copy is the newer one
      continue;
    }
    ReadError why;
    auto bytes = read_file(f, kChunkFileMaxBytes, &why);
    if (!bytes) {
      Log::warning("terrain: skipped chunk file " + name + " (" +
                   (why.kind == ReadFailure::TooLarge ? std::string("absurd size") : why.text) +
                   "); that chunk stays undug");
      continue;
    }
    if (!adopt(name, *bytes, "chunk file")) continue;
    store.put_blob(BlobTable::Chunks, name, std::move(*bytes));
    migrated->push_back(f);
  }
  if (migrated->empty()) return;
  Log::line("terrain: moving " + std::to_string(migrated->size()) + " chunk files into the store");
  auto hook = std::make_shared<PreferenceStore::HookId>(0);
  *hook = store.add_after_commit([&store, migrated, hook, dir] {
    std::error_code e;
    for (auto& f : *migrated) std::filesystem::remove(f, e);
    std::filesystem::remove(dir, e);  // only when nothing else is left in it
    store.remove_hook(*hook);
  });
}

}  // namespace dd
