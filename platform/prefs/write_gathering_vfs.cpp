#include "platform/prefs/write_gathering_vfs.hpp"

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dd {
namespace {

// A run that would grow past this goes out as it stands and a new one starts. SQLite writes pages and
// never expects a file system to take more than 128 KiB at once (its unix layer cuts a longer write
// short), and most commits' journals fit.
constexpr size_t kMaxRun = size_t{64} << 10;

struct GatherFile {
  sqlite3_file base;
  sqlite3_file* below;  // the file of the layer below, in the same allocation, right after this
};

// The one run waiting to go out, for whichever file of any gathering layer wrote last. One for all of
// them, so that a call on any file sends it first and the order of everything stays as SQLite made it.
struct Waiting {
  std::mutex mutex;
  GatherFile* file = nullptr;
  sqlite3_int64 offset = 0;
  std::vector<char> bytes;
};

Waiting& waiting() {
  static Waiting w;
  return w;
}

// Call with the mutex held. The run is gone afterwards whatever happened: a write that failed is
// reported once, as any write error is.
int send_waiting(Waiting& w) {
  if (!w.file) return SQLITE_OK;
  sqlite3_file* f = w.file->below;
  int rc = f->pMethods->xWrite(f, w.bytes.data(), static_cast<int>(w.bytes.size()), w.offset);
  w.file = nullptr;
  w.bytes.clear();
  return rc;
}

sqlite3_file* below(sqlite3_file* f) {
  return reinterpret_cast<GatherFile*>(f)->below;
}

// Sends what waits, then does `op` on the file below.
template <class Op>
int after_waiting(Op&& op) {
  Waiting& w = waiting();
  std::lock_guard lock(w.mutex);
  if (int rc = send_waiting(w); rc != SQLITE_OK) return rc;
  return op();
}

int g_close(sqlite3_file* f) {
  int sent = after_waiting([] { return SQLITE_OK; });
  sqlite3_file* b = below(f);
  int rc = b->pMethods->xClose(b);
  return sent != SQLITE_OK ? sent : rc;
}

int g_read(sqlite3_file* f, void* out, int n, sqlite3_int64 offset) {
  return after_waiting([&] { return below(f)->pMethods->xRead(below(f), out, n, offset); });
}

int g_write(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset) {
  auto* gf = reinterpret_cast<GatherFile*>(f);
  const char* bytes = static_cast<const char*>(data);
  Waiting& w = waiting();
  std::lock_guard lock(w.mutex);
  const size_t size = static_cast<size_t>(n);
  if (w.file == gf && offset == w.offset + static_cast<sqlite3_int64>(w.bytes.size()) &&
      w.bytes.size() + size <= kMaxRun) {
    w.bytes.insert(w.bytes.end(), bytes, bytes + size);
    return SQLITE_OK;
  }
  if (int rc = send_waiting(w); rc != SQLITE_OK) return rc;
  if (size > kMaxRun) return gf->below->pMethods->xWrite(gf->below, data, n, offset);
  w.file = gf;
  w.offset = offset;
  w.bytes.assign(bytes, bytes + size);
  return SQLITE_OK;
}

int g_truncate(sqlite3_file* f, sqlite3_int64 size) {
  return after_waiting([&] { return below(f)->pMethods->xTruncate(below(f), size); });
}

int g_sync(sqlite3_file* f, int flags) {
  return after_waiting([&] { return below(f)->pMethods->xSync(below(f), flags); });
}

int g_file_size(sqlite3_file* f, sqlite3_int64* size) {
  return after_waiting([&] { return below(f)->pMethods->xFileSize(below(f), size); });
}

int g_lock(sqlite3_file* f, int level) {
  return after_waiting([&] { return below(f)->pMethods->xLock(below(f), level); });
}

int g_unlock(sqlite3_file* f, int level) {
  return after_waiting([&] { return below(f)->pMethods->xUnlock(below(f), level); });
}

int g_check_reserved_lock(sqlite3_file* f, int* out) {
  return after_waiting([&] { return below(f)->pMethods->xCheckReservedLock(below(f), out); });
}

int g_file_control(sqlite3_file* f, int op, void* arg) {
  return after_waiting([&] { return below(f)->pMethods->xFileControl(below(f), op, arg); });
}

int g_sector_size(sqlite3_file* f) {
  return below(f)->pMethods->xSectorSize(below(f));
}

int g_device_characteristics(sqlite3_file* f) {
  return below(f)->pMethods->xDeviceCharacteristics(below(f));
}

// The shared-memory and memory-map calls exist from version 2 and 3 of the file methods on.
int g_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return after_waiting([&] {
    auto* m = below(f)->pMethods;
    return m->iVersion >= 2 ? m->xShmMap(below(f), region, size, extend, out) : SQLITE_IOERR_SHMMAP;
  });
}

int g_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return after_waiting([&] {
    auto* m = below(f)->pMethods;
    return m->iVersion >= 2 ? m->xShmLock(below(f), offset, n, flags) : SQLITE_IOERR_SHMLOCK;
  });
}

void g_shm_barrier(sqlite3_file* f) {
  after_waiting([&] {
    auto* m = below(f)->pMethods;
    if (m->iVersion >= 2) m->xShmBarrier(below(f));
    return SQLITE_OK;
  });
}

int g_shm_unmap(sqlite3_file* f, int remove) {
  return after_waiting([&] {
    auto* m = below(f)->pMethods;
    return m->iVersion >= 2 ? m->xShmUnmap(below(f), remove) : SQLITE_OK;
  });
}

int g_fetch(sqlite3_file* f, sqlite3_int64 offset, int n, void** out) {
  *out = nullptr;  // no mapping: SQLite reads instead
  return after_waiting([&] {
    auto* m = below(f)->pMethods;
    return m->iVersion >= 3 ? m->xFetch(below(f), offset, n, out) : SQLITE_OK;
  });
}

int g_unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  return after_waiting([&] {
    auto* m = below(f)->pMethods;
    return m->iVersion >= 3 ? m->xUnfetch(below(f), offset, p) : SQLITE_OK;
  });
}

const sqlite3_io_methods kMethods = {
    3,
    g_close,
    g_read,
    g_write,
    g_truncate,
    g_sync,
    g_file_size,
    g_lock,
    g_unlock,
    g_check_reserved_lock,
    g_file_control,
    g_sector_size,
    g_device_characteristics,
    g_shm_map,
    g_shm_lock,
    g_shm_barrier,
    g_shm_unmap,
    g_fetch,
    g_unfetch,
};

sqlite3_vfs* lower(sqlite3_vfs* v) {
  return static_cast<sqlite3_vfs*>(v->pAppData);
}

int v_open(sqlite3_vfs* v, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  auto* gf = reinterpret_cast<GatherFile*>(f);
  gf->below = reinterpret_cast<sqlite3_file*>(gf + 1);
  gf->below->pMethods = nullptr;
  int rc = after_waiting([&] { return lower(v)->xOpen(lower(v), name, gf->below, flags, out_flags); });
  // SQLite closes a file whose methods are set, whether the open succeeded or not.
  gf->base.pMethods = gf->below->pMethods ? &kMethods : nullptr;
  return rc;
}

int v_delete(sqlite3_vfs* v, const char* name, int sync_dir) {
  return after_waiting([&] { return lower(v)->xDelete(lower(v), name, sync_dir); });
}

int v_access(sqlite3_vfs* v, const char* name, int flags, int* out) {
  return after_waiting([&] { return lower(v)->xAccess(lower(v), name, flags, out); });
}

int v_full_pathname(sqlite3_vfs* v, const char* name, int n, char* out) {
  return lower(v)->xFullPathname(lower(v), name, n, out);
}

void* v_dl_open(sqlite3_vfs* v, const char* name) {
  return lower(v)->xDlOpen(lower(v), name);
}

void v_dl_error(sqlite3_vfs* v, int n, char* out) {
  lower(v)->xDlError(lower(v), n, out);
}

void (*v_dl_sym(sqlite3_vfs* v, void* handle, const char* sym))(void) {
  return lower(v)->xDlSym(lower(v), handle, sym);
}

void v_dl_close(sqlite3_vfs* v, void* handle) {
  lower(v)->xDlClose(lower(v), handle);
}

int v_randomness(sqlite3_vfs* v, int n, char* out) {
  return lower(v)->xRandomness(lower(v), n, out);
}

int v_sleep(sqlite3_vfs* v, int micros) {
  return lower(v)->xSleep(lower(v), micros);
}

int v_current_time(sqlite3_vfs* v, double* out) {
  return lower(v)->xCurrentTime(lower(v), out);
}

int v_get_last_error(sqlite3_vfs* v, int n, char* out) {
  return lower(v)->xGetLastError ? lower(v)->xGetLastError(lower(v), n, out) : 0;
}

int v_current_time_int64(sqlite3_vfs* v, sqlite3_int64* out) {
  if (lower(v)->iVersion >= 2 && lower(v)->xCurrentTimeInt64)
    return lower(v)->xCurrentTimeInt64(lower(v), out);
  double days = 0;
  int rc = lower(v)->xCurrentTime(lower(v), &days);
  *out = static_cast<sqlite3_int64>(days * 86400000.0);
  return rc;
}

struct Layer {
  std::string name;
  sqlite3_vfs vfs{};
};

}  // namespace

sqlite3_vfs* gathering_vfs(const char* name, sqlite3_vfs* below_vfs) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Layer>, std::less<>> layers;
  std::lock_guard lock(mutex);
  if (auto it = layers.find(name); it != layers.end()) return &it->second->vfs;
  if (!below_vfs) below_vfs = sqlite3_vfs_find(nullptr);
  if (!below_vfs) return nullptr;
  auto layer = std::make_unique<Layer>();
  layer->name = name;
  sqlite3_vfs& v = layer->vfs;
  v.iVersion = 2;
  v.szOsFile = static_cast<int>(sizeof(GatherFile)) + below_vfs->szOsFile;
  v.mxPathname = below_vfs->mxPathname;
  v.zName = layer->name.c_str();
  v.pAppData = below_vfs;
  v.xOpen = v_open;
  v.xDelete = v_delete;
  v.xAccess = v_access;
  v.xFullPathname = v_full_pathname;
  v.xDlOpen = v_dl_open;
  v.xDlError = v_dl_error;
  v.xDlSym = v_dl_sym;
  v.xDlClose = v_dl_close;
  v.xRandomness = v_randomness;
  v.xSleep = v_sleep;
  v.xCurrentTime = v_current_time;
  v.xGetLastError = v_get_last_error;
  v.xCurrentTimeInt64 = v_current_time_int64;
  if (sqlite3_vfs_register(&v, 0) != SQLITE_OK) return nullptr;
  return &layers.emplace(layer->name, std::move(layer)).first->second->vfs;
}

int flush_gathered_writes() {
  return after_waiting([] { return SQLITE_OK; });
}

}  // namespace dd
