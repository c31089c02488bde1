#include "platform/files/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/files/persistent_storage.hpp"

namespace dd {
namespace {
std::atomic<bool> g_disk_full{false};

std::string errno_text(const char* what, const std::filesystem::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}
}  // namespace

void set_simulated_disk_full(bool on) {
  g_disk_full = on;
}
bool simulated_disk_full() {
  return g_disk_full;
}

std::filesystem::path default_data_dir() {
  // A relative XDG_DATA_HOME is invalid and ignored, so the folder never depends on the working directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && std::filesystem::path(x).is_absolute())
    return std::filesystem::path(x) / "digdeep";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/digdeep";
  return std::filesystem::current_path() / "digdeep-data";
}

bool ensure_dir(const std::filesystem::path& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (std::filesystem::is_directory(dir, ec)) return true;
  if (error) *error = "cannot create folder " + dir.string() + (ec ? ": " + ec.message() : "");
  return false;
}

bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  // A fresh name of our own: two writers of one target never share a temporary file.
  std::filesystem::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    tmp = dir / ("." + path.filename().string() + ".tmp" + std::to_string(rng() % 1000000000));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    if (error) *error = errno_text("cannot create", path);  // the target names the problem best
    return false;
  }
  auto fail = [&](const std::string& why) {
    ::close(fd);
    ::unlink(tmp.c_str());
    if (error) *error = why;
    return false;
  };
  if (g_disk_full) {
    errno = ENOSPC;
    return fail(errno_text("cannot write", path));
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text("cannot write", path));
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno_text("cannot sync", path));
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    if (error) *error = errno_text("cannot close", path);
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string why = errno_text("cannot replace", path);
    ::unlink(tmp.c_str());
    if (error) *error = why;
    return false;
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);  // makes the rename itself durable
    ::close(dfd);
  }
  request_storage_sync();
  return true;
}

namespace {
std::string not_a_file(mode_t mode) {
  const char* kind = S_ISDIR(mode)                    ? "a folder"
                     : S_ISFIFO(mode)                 ? "a FIFO"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                      : nullptr;
  return kind ? std::string("is ") + kind + ", not a regular file" : "is not a regular file";
}
}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& path, size_t max_bytes, ReadError* error) {
  auto fail = [&](ReadFailure kind, std::string text, int fd = -1) -> std::optional<std::string> {
    if (fd >= 0) ::close(fd);
    if (error) *error = {kind, std::move(text)};
    return std::nullopt;
  };
  if (error) *error = {};
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes. Not
  // every file system honours it (node's, under the web build, drops it and its open waits), so what
  // is plainly not a file is refused before the open too; the fstat below still settles the race.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return fail(ReadFailure::NotAFile, not_a_file(st.st_mode));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) return fail(ReadFailure::Missing, "does not exist");
    if (e == ENXIO || e == EISDIR) return fail(ReadFailure::NotAFile, "is not a regular file");
    return fail(ReadFailure::Unreadable, std::string("cannot be opened: ") + std::strerror(e));
  }
  if (::fstat(fd, &st) != 0)
    return fail(ReadFailure::Unreadable, std::string("cannot be read: ") + std::strerror(errno), fd);
  if (!S_ISREG(st.st_mode)) return fail(ReadFailure::NotAFile, not_a_file(st.st_mode), fd);
  auto too_large = [&] {
    return fail(ReadFailure::TooLarge, "is larger than " + std::to_string(max_bytes) + " bytes", fd);
  };
  if (static_cast<uint64_t>(st.st_size) > max_bytes) return too_large();
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ReadFailure::Unreadable, std::string("cannot be read: ") + std::strerror(errno), fd);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > max_bytes) return too_large();  // it grew while being read
  }
  ::close(fd);
  return out;
}

}  // namespace dd
