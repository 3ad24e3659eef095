#pragma once
// An advisory lock on a folder, held while a file in it is read, changed and
// written back, so that two programs completing the same file one after the
// other each start from what the other wrote and neither change is lost.
// Only programs that take the lock wait for it; readers never need it (the
// file is replaced in one step, see atomic_file.h).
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

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace config
