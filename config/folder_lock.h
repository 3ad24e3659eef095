#pragma once
// An advisory lock on a folder, held while a file in it is read, changed and
// written back, so that two programs completing the same file one after the
// other each start from what the other wrote and neither change is lost.
// Only programs that take the lock wait for it; readers never need it (the
// file is replaced in one step, see atomic_file.h).
//
// On Windows a folder cannot be locked itself: the lock is taken on a hidden
// file in it, ".dorvane.lock", which stays there empty between locks.
#include <filesystem>

namespace config {

class FolderLock {
 public:
  // Waits for the lock. A folder that cannot be locked (a file system
  // without locks) leaves the lock not held, and the caller goes on without
  // it, as before locks were taken.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

#ifdef _WIN32
  bool held() const {
    return handle_ != nullptr;
  }
#else
  bool held() const {
    return fd_ >= 0;
  }
#endif

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // the lock file, locked while open
#else
  int fd_ = -1;
#endif
};

}  // namespace config
