#pragma once
// Log: the engine's debug log. Every entry goes to the log file (which rotates at a size cap) and to
// every live LogCapture. The console shows warnings and notices (the bot's milestones); debug lines
// only when verbose. Any thread may write; captures are for tests on the main thread.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dd {

// Notice: a line a person watching the console wants (the bot's milestones); the game's own Parts
// write only debug lines and warnings.
enum class LogLevel { Line, Warning, Notice };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  // A file that passes this is moved aside to "<file>.1" (replacing an older one) and started afresh:
  // a run that writes a line every frame keeps at most twice this on disk.
  static constexpr uint64_t kDefaultFileCap = 4u << 20;

  static void line(std::string_view text);
  static void warning(std::string_view text);
  static void notice(std::string_view text);
  // The console at all (warnings to stderr, notices to stdout); tests switch it off.
  static void set_stderr(bool on);
  // Debug lines on the console too (stderr).
  static void set_verbose(bool on);
  // Opens (appends to) a log file; an empty path closes it. False when it cannot be opened or is not
  // a regular file (a FIFO is refused, never waited on).
  static bool set_file(const std::filesystem::path& path, uint64_t cap_bytes = kDefaultFileCap);
};

// Records every log entry written while it lives (nested captures all record).
class LogCapture;
void log_write(LogLevel level, std::string_view text);

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  std::vector<std::string> lines() const;     // plain lines only
  std::vector<std::string> warnings() const;  // warnings only
  bool has_line(std::string_view text) const;
  bool has_warning(std::string_view text) const;
  bool any_contains(std::string_view fragment) const;
  void clear() { entries_.clear(); }

 private:
  friend void log_write(LogLevel, std::string_view);
  std::vector<LogEntry> entries_;
};

}  // namespace dd
