#pragma once
// Log: the engine's debug log. Lines go to stderr (when enabled), to the log file and to every live
// LogCapture. Any thread may write; captures are for tests on the main thread.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dd {

enum class LogLevel { Line, Warning };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void line(std::string_view text);
  static void warning(std::string_view text);
  static void set_stderr(bool on);
  // Opens (appends to) a log file; an empty path closes it. Returns false when it cannot be opened.
  static bool set_file(const std::filesystem::path& path);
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
