/*
 * Turns each log call into one entry and hands it, under a single mutex, to the console, the log
 * file and the registered captures. All state sits in one LogState, and the file helpers expect
 * their caller to hold its mutex already. The file's size is tracked in memory from the moment it
 * is opened, which lets a write decide on rotation without asking the file system.
 */
#include "platform/base/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace dd {
namespace {
struct LogState {
  std::mutex mutex;
  bool console = true;
  bool verbose = false;
  std::filesystem::path path;
  int fd = -1;
  uint64_t size = 0;  // of the open file
  uint64_t cap = Log::kDefaultFileCap;
  std::vector<LogCapture*> captures;
};
LogState& state() {
  // Built on first use, so code that logs during static initialisation finds it ready.
  static LogState s;
  return s;
}

void close_file(LogState& s) {
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.size = 0;
}

// Appends to `path`; only a regular file (or none yet). O_NONBLOCK: a FIFO there must not stop the game.
// Where a file system drops O_NONBLOCK (node's, under the web build) the open itself would wait, so
// anything else already there is refused first.
bool open_file(LogState& s, const std::filesystem::path& path) {
  struct stat st {};
  // A failed stat, as when there is no file yet, falls through to the open, which creates it.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return false;
  // Checked again on the descriptor, because the path may have come to name something else since
  // the stat.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  s.fd = fd;
  // Text from earlier runs counts toward the cap, since the file is appended to.
  s.size = static_cast<uint64_t>(st.st_size);
  s.path = path;
  return true;
}

void write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal before anything was written is no failure; a short write goes round again from the
    // new offset.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk costs log lines, never the game
    done += static_cast<size_t>(n);
  }
}

void write_file(LogState& s, const std::string& entry) {
  if (s.fd < 0) return;
  // With a cap of 100, a file of 90 and an entry of 20, the file rotates and the new one holds 20.
  // The size > 0 test lets an entry larger than the cap go whole into an empty file instead of
  // rotating nothing.
  if (s.size > 0 && s.size + entry.size() > s.cap) {
    // Rotate: the full file goes aside whole, and this entry starts the next one.
    const std::filesystem::path path = s.path;
    close_file(s);
    std::error_code ec;
    std::filesystem::rename(path, path.string() + ".1", ec);
    // On failure fd stays -1, so later entries skip the file until set_file opens one.
    if (!open_file(s, path)) return;
  }
  write_all(s.fd, entry);
  s.size += entry.size();
}
}  // namespace

void Log::line(std::string_view text) {
  log_write(LogLevel::Line, text);
}
void Log::warning(std::string_view text) {
  log_write(LogLevel::Warning, text);
}
void Log::notice(std::string_view text) {
  log_write(LogLevel::Notice, text);
}

void Log::set_stderr(bool on) {
  std::lock_guard lock(state().mutex);
  state().console = on;
}

void Log::set_verbose(bool on) {
  std::lock_guard lock(state().mutex);
  state().verbose = on;
}

bool Log::set_file(const std::filesystem::path& path, uint64_t cap_bytes) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  // The old file is closed first, so a failed open leaves no log file rather than the previous
  // one.
  close_file(s);
  s.cap = std::max<uint64_t>(cap_bytes, 1);
  if (path.empty()) return true;
  return open_file(s, path);
}

void log_write(LogLevel level, std::string_view text) {
  // The mutex is not recursive, so nothing called from here may log.
  std::lock_guard lock(state().mutex);
  auto& s = state();
  const char* prefix = level == LogLevel::Warning ? "warning: " : "";
  std::string entry = prefix;
  entry.append(text);
  entry += '\n';
  if (s.console) {
    if (level == LogLevel::Notice) {
      std::fwrite(entry.data(), 1, entry.size(), stdout);
      // stdout may be buffered when it is not a terminal; flushing shows the notice at once.
      std::fflush(stdout);
    } else if (level == LogLevel::Warning || s.verbose) {
      std::fwrite(entry.data(), 1, entry.size(), stderr);
    }
  }
  write_file(s, entry);
  for (LogCapture* c : s.captures) c->entries_.push_back({level, std::string(text)});
}

LogCapture::LogCapture() {
  std::lock_guard lock(state().mutex);
  // The list holds this object's address, which stays valid because a capture can be neither
  // copied nor moved and removes itself when destroyed.
  state().captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(state().mutex);
  auto& v = state().captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<std::string> LogCapture::lines() const {
  std::vector<std::string> out;
  for (auto& e : entries_)
    if (e.level == LogLevel::Line) out.push_back(e.text);
  return out;
}

std::vector<std::string> LogCapture::warnings() const {
  std::vector<std::string> out;
  for (auto& e : entries_)
    if (e.level == LogLevel::Warning) out.push_back(e.text);
  return out;
}

bool LogCapture::has_line(std::string_view text) const {
  // The whole text must match; captured text carries no "warning: " prefix and no newline.
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.level == LogLevel::Line && e.text == text; });
}

bool LogCapture::has_warning(std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.level == LogLevel::Warning && e.text == text; });
}

bool LogCapture::any_contains(std::string_view fragment) const {
  // Searches entries of every level; an empty fragment matches as soon as there is one entry.
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

}  // namespace dd
