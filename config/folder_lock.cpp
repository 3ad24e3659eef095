#include "config/folder_lock.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace config {

#ifdef _WIN32
// A folder cannot be locked on Windows; its programs go on without the lock.
FolderLock::FolderLock(const std::filesystem::path&) {}
FolderLock::~FolderLock() = default;
#else
FolderLock::FolderLock(const std::filesystem::path& folder) {
  const auto path = folder.empty() ? std::filesystem::path(".") : folder;
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  int result = 0;
  do {
    result = ::flock(fd_, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

// Closing the folder releases the lock; so does the end of the process.
FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}
#endif

}  // namespace config
