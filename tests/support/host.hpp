#pragma once
// What the host running the tests can do. The web build runs them under node, through emscripten's
// view of node's file system, where two things the native tests lean on do not hold: mkfifo makes a
// plain empty file (the page's memory file system refuses FIFOs outright, so the game never meets one
// there), and pointing a standard stream elsewhere with dup2 closes node's own stream for good. The
// cases that need either are left out there; everything around them still runs.
#include <sys/stat.h>

#include <filesystem>

namespace dd::test {

#ifdef __EMSCRIPTEN__
inline constexpr bool kHostHasFifos = false;
inline constexpr bool kHostRedirectsStdStreams = false;
#else
inline constexpr bool kHostHasFifos = true;
inline constexpr bool kHostRedirectsStdStreams = true;
#endif

// Makes a FIFO at `path`; false where the host has none (kHostHasFifos) or mkfifo failed.
inline bool make_fifo(const std::filesystem::path& path) {
  return kHostHasFifos && ::mkfifo(path.c_str(), 0600) == 0;
}

}  // namespace dd::test
