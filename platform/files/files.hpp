#pragma once
// Files: the game's data folder and the two whole-file operations every writer goes through.
// write_file_atomic never leaves a half-written target behind (temporary file in the same folder,
// fsync, rename over the target, fsync the folder). Any thread; no shared state.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dd {

// The default data folder: $XDG_DATA_HOME/digdeep (when it is an absolute path), else
// $HOME/.local/share/digdeep, else ./digdeep-data.
std::filesystem::path default_data_dir();

// Creates the folder and its parents; true when it exists afterwards. Errors go to `error`.
bool ensure_dir(const std::filesystem::path& dir, std::string* error = nullptr);

// Writes `bytes` as the whole content of `path`. False (and a reason in `error`) when anything fails;
// the old content is then untouched. Tests can make every write fail (a full disk) with the failure hook.
bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                       std::string* error = nullptr);

// Why read_file gave nothing.
enum class ReadFailure {
  None,
  Missing,     // no such file
  NotAFile,    // a folder, a FIFO, a device or a socket: refused without reading, never waited on
  TooLarge,    // larger than the caller's limit
  Unreadable,  // no permission, or a read error
};
struct ReadError {
  ReadFailure kind = ReadFailure::None;
  std::string text;  // a short reason for a log line: "is a FIFO, not a regular file"
};

// The whole content, or nothing when the file is missing, is not a regular file, is unreadable or
// larger than `max_bytes` (`error`, if given, says which). Opening never blocks: a FIFO in the file's
// place is refused, not waited on.
std::optional<std::string> read_file(const std::filesystem::path& path, size_t max_bytes = SIZE_MAX,
                                     ReadError* error = nullptr);

// Test hook: while set, write_file_atomic fails as a full disk would (no space left); other writers
// (the preference store) ask simulated_disk_full() and fail the same way.
void set_simulated_disk_full(bool on);
bool simulated_disk_full();

}  // namespace dd
