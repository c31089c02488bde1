#pragma once
// Where the data folder lives, beyond the process. On a desktop and under node it is the real file
// system and all of this does nothing. In a browser page the folder is a copy in memory, mirrored to
// the origin's IndexedDB: it is filled from there before the game starts, and written back shortly
// after each commit and at once when the page is hidden.
#include <filesystem>
#include <functional>
#include <string>

namespace dd {

// Makes `dir` persistent, then calls `start` (at once natively; in a page once the stored copy has
// been read back). Returns what `start` returned, or 0 when it will run later.
int open_persistent_storage(const std::filesystem::path& dir, std::function<int()> start);
// Something was committed to the data folder: write it back soon (within about a second).
void request_storage_sync();
// Write it back now (the page is being hidden, or closed).
void sync_storage_now();
// Whether the data folder keeps the log files. Not in a page: every line would rewrite the stored log
// at the next mirror, and the browser's console has it.
bool data_folder_keeps_logs();

}  // namespace dd
