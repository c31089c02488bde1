#pragma once
// FolderLock: an exclusive kernel lock (flock) on a folder, held while the object lives. Two games on
// one data folder would mix their state; the kernel drops the lock of a killed process, so a crash
// never leaves the folder locked. Main thread; not copyable.
#include <filesystem>
#include <string>

namespace dd {

class FolderLock {
 public:
  enum class Result { Locked, Busy, Failed };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FolderLock& operator=(FolderLock&& o) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Busy when another process holds it; Failed (with a reason) when the folder cannot be opened.
  Result lock(const std::filesystem::path& folder, std::string* error = nullptr);
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace dd
