#pragma once
// Shared by the fuzz targets: the log kept off the console (a target runs millions of inputs), a
// folder of the target's own for the readers that take a file, and the input as a string view.
// One thread, as libFuzzer runs a target.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/log.hpp"

namespace dd::fuzz {

inline std::string_view text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A fresh folder for this process, emptied on every call.
inline const std::filesystem::path& scratch_dir() {
  static const std::filesystem::path dir = [] {
    Log::set_stderr(false);
    auto d = std::filesystem::temp_directory_path() / ("digdeep-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch_dir(), ec);
    });
    return d;
  }();
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
  return dir;
}

// A finding: libFuzzer reports the input that led here.
inline void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace dd::fuzz
