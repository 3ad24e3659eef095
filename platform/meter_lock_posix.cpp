// The meter lock on POSIX: flock on the lock file. flock's lock belongs to
// the open file description, so it ends with the process that holds it, a
// second open in the same process conflicts with the first, and the file is
// opened close-on-exec so that a started program does not keep it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/meter_lock_system.h"
#include "platform/utf8_path.h"

namespace platform::lock_system {

namespace {

std::string Why(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// A folder of this user's that nobody else may write into; a symbolic link
// in its place is refused.
bool Private(const std::filesystem::path& folder, std::string& error) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    error = Why("cannot use the lock folder " + platform::Utf8FromPath(folder), errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    error = "the lock folder " + platform::Utf8FromPath(folder) + " is not a folder of this user's alone";
    return false;
  }
  return true;
}

std::filesystem::path Made(const std::filesystem::path& folder, std::string& error) {
  // A runtime folder named but missing is made as the user's alone; one that
  // cannot be made fails the mkdir below.
  ::mkdir(folder.parent_path().c_str(), 0700);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = Why("cannot make the lock folder " + platform::Utf8FromPath(folder), errno);
    return {};
  }
  return Private(folder, error) ? folder : std::filesystem::path();
}

}  // namespace

std::filesystem::path Folder(std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && std::filesystem::path(runtime).is_absolute())
    return Made(std::filesystem::path(runtime) / "dorvane", error);
  std::error_code failed;
  const auto temp = std::filesystem::temp_directory_path(failed);
  if (failed) {
    error = "no runtime folder (XDG_RUNTIME_DIR) and no usable temporary folder: " + failed.message();
    return {};
  }
  return Made(temp / ("dorvane-" + std::to_string(::getuid())), error);
}

Handle OpenForHolder(const std::filesystem::path& file, std::string& error) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) error = Why("cannot open the lock file " + platform::Utf8FromPath(file), errno);
  return fd < 0 ? kNoHandle : fd;
}

Handle OpenForReader(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  return fd < 0 ? kNoHandle : fd;
}

Try TryLock(Handle handle, bool exclusive, std::string& error) {
  const int fd = static_cast<int>(handle);
  while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Try::Busy;
    error = Why("cannot lock the lock file", errno);
    return Try::Error;
  }
  return Try::Locked;
}

void Close(Handle handle, bool emptyFirst) {
  const int fd = static_cast<int>(handle);
  // An empty file says nothing stale about a holder that is gone.
  if (emptyFirst && ::ftruncate(fd, 0) != 0) {
  }
  ::close(fd);  // ends the lock
}

void WriteLine(Handle handle, const std::string& line) {
  const int fd = static_cast<int>(handle);
  if (::ftruncate(fd, 0) != 0) return;
  // The line is only for the message of another program: a short write
  // leaves a shorter name, never a wrong lock.
  if (::pwrite(fd, line.data(), line.size(), 0) < 0) return;
}

std::string ReadText(const std::filesystem::path& file) {
  const Handle handle = OpenForReader(file);
  if (handle == kNoHandle) return {};
  char buffer[256];
  const auto got = ::pread(static_cast<int>(handle), buffer, sizeof buffer, 0);
  ::close(static_cast<int>(handle));
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

long ThisProcess() {
  return static_cast<long>(::getpid());
}
long ParentProcess() {
  return static_cast<long>(::getppid());
}
void Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform::lock_system
