/*
 * Takes a non-blocking flock on a folder's descriptor and keeps that descriptor open for as long
 * as the lock is held; fd_ is -1 whenever nothing is held.
 */
#include "platform/files/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dd {

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

FolderLock& FolderLock::operator=(FolderLock&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

FolderLock::Result FolderLock::lock(const std::filesystem::path& folder, std::string* error) {
  // When a lock is already held, the folder argument is not looked at.
  if (fd_ >= 0) return Result::Locked;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open " + folder.string() + ": " + std::strerror(errno);
    return Result::Failed;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // close() may overwrite errno, so it is saved first for the Busy test and the message.
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return Result::Busy;
    if (error) *error = "cannot lock " + folder.string() + ": " + std::strerror(e);
    return Result::Failed;
  }
  fd_ = fd;
  return Result::Locked;
}

}  // namespace dd
