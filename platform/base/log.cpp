#include "platform/base/log.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace dd {
namespace {
struct LogState {
  std::mutex mutex;
  bool to_stderr = true;
  std::ofstream file;
  std::vector<LogCapture*> captures;
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void Log::line(std::string_view text) {
  log_write(LogLevel::Line, text);
}
void Log::warning(std::string_view text) {
  log_write(LogLevel::Warning, text);
}

void Log::set_stderr(bool on) {
  std::lock_guard lock(state().mutex);
  state().to_stderr = on;
}

bool Log::set_file(const std::filesystem::path& path) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  if (s.file.is_open()) s.file.close();
  if (path.empty()) return true;
  s.file.open(path, std::ios::app);
  return s.file.is_open();
}

void log_write(LogLevel level, std::string_view text) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  const char* prefix = level == LogLevel::Warning ? "warning: " : "";
  if (s.to_stderr) {
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
  if (s.file.is_open()) {
    s.file << prefix << text << '\n';
    s.file.flush();
  }
  for (LogCapture* c : s.captures) c->entries_.push_back({level, std::string(text)});
}

LogCapture::LogCapture() {
  std::lock_guard lock(state().mutex);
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
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.level == LogLevel::Line && e.text == text; });
}

bool LogCapture::has_warning(std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.level == LogLevel::Warning && e.text == text; });
}

bool LogCapture::any_contains(std::string_view fragment) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

}  // namespace dd
