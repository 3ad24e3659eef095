#include "config/folder_lock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace config {

#ifdef _WIN32
FolderLock::FolderLock(const std::filesystem::path& folder) {
  const auto path = (folder.empty() ? std::filesystem::path(".") : folder) / ".dorvane.lock";
  // Shared opening: the other program opens the same file and waits in
  // LockFileEx, not in CreateFileW.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  OVERLAPPED whole{};
  if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
    ::CloseHandle(file);
    return;
  }
  handle_ = file;
}

// Closing the file releases the lock; so does the end of the process.
FolderLock::~FolderLock() {
  if (handle_ != nullptr) ::CloseHandle(static_cast<HANDLE>(handle_));
}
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
