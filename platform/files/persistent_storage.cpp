#include "platform/files/persistent_storage.hpp"

#include <memory>
#include <utility>

#include "platform/base/log.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace dd {

#ifdef __EMSCRIPTEN__
namespace {
std::unique_ptr<std::function<int()>> g_start;
// Set once, on the main thread, when the folder is opened: workers see no page.
bool g_page_storage = false;

bool page_storage() {
  // The page links IndexedDB's file system; node writes real files and needs none of this.
  return EM_ASM_INT({ return typeof IDBFS != 'undefined' && typeof window != 'undefined'; }) != 0;
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void dd_web_storage_ready(int ok) {
  if (!ok) Log::warning("storage: the saved game could not be read back from the browser; starting fresh");
  if (auto start = std::move(g_start)) (*start)();
}

int open_persistent_storage(const std::filesystem::path& dir, std::function<int()> start) {
  g_page_storage = page_storage();
  if (!g_page_storage) return start();
  g_start = std::make_unique<std::function<int()>>(std::move(start));
  const std::string d = dir.string();
  // The page's script (web/digdeep.js) mounts the folder, reads it back and calls dd_web_storage_ready.
  EM_ASM({ Module.ddOpenStorage(UTF8ToString($0)); }, d.c_str());
  return 0;
}

// Either may be called on a worker thread; the page's file system lives on the main thread.
void request_storage_sync() {
  MAIN_THREAD_ASYNC_EM_ASM({
    if (Module.ddRequestSync) Module.ddRequestSync();
  });
}

void sync_storage_now() {
  MAIN_THREAD_ASYNC_EM_ASM({
    if (Module.ddSyncNow) Module.ddSyncNow();
  });
}

bool data_folder_keeps_logs() {
  return !g_page_storage;
}
#else
int open_persistent_storage(const std::filesystem::path&, std::function<int()> start) {
  return start();
}
void request_storage_sync() {}
void sync_storage_now() {}
bool data_folder_keeps_logs() {
  return true;
}
#endif

}  // namespace dd
