#include "platform/line_append.h"
#include "platform/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

namespace {

#ifdef _WIN32
std::string SystemError(const std::string& what, const std::filesystem::path& path) {
  return what + " " + platform::Utf8FromPath(path) + ": " +
         std::system_category().message(static_cast<int>(GetLastError()));
}

// The file's handle, closed on the way out.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The whole file, locked against the other writers until the handle closes
// (or the lock is released); readers open it without a lock.
bool LockForAppending(HANDLE file) {
  OVERLAPPED from{};
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &from) != 0;
}

// A line left without its end by a write that failed part way would glue the
// next entry onto it.
bool EndsInsideALine(HANDLE file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart == 0) return false;
  OVERLAPPED at{};
  const auto last = static_cast<ULONGLONG>(size.QuadPart - 1);
  at.Offset = static_cast<DWORD>(last & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(last >> 32);
  char byte = '\n';
  DWORD read = 0;
  return ReadFile(file, &byte, 1, &read, &at) && read == 1 && byte != '\n';
}
#else
std::string SystemError(const std::string& what, const std::filesystem::path& path) {
  return what + " " + platform::Utf8FromPath(path) + ": " + std::strerror(errno);
}

// A line left without its end by a write that failed part way would glue the
// next entry onto it, and both would be lost to a reader. (The file is opened
// for reading too, to look at its last byte.)
bool EndsInsideALine(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size == 0) return false;
  char last = '\n';
  return ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
}

// Held from the look at the last byte to the end of the write: another
// program's line being written shows part way to a reader without it, and
// would pass for one cut short. Readers need no lock.
bool LockForAppending(int fd) {
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}
#endif

}  // namespace

#ifdef _WIN32
std::string MakePrivateFolders(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return "cannot make the folder " + platform::Utf8FromPath(folder) + ": " + error.message();
  return {};
}

std::string AppendLineDurably(const std::filesystem::path& file, std::string line) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end,
  // as with O_APPEND. Others may read and append while it is open.
  FileHandle handle(CreateFileW(file.wstring().c_str(), FILE_APPEND_DATA | GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return SystemError("cannot open", file);
  if (LockForAppending(handle.get()) && EndsInsideALine(handle.get())) line.insert(line.begin(), '\n');
  DWORD written = 0;
  if (!WriteFile(handle.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
    return SystemError("cannot write to", file);
  if (written != line.size())
    return "cannot write to " + platform::Utf8FromPath(file) + ": the disk took only part of the entry";
  if (!FlushFileBuffers(handle.get())) return SystemError("cannot flush", file);
  return {};
}
#else
std::string MakePrivateFolders(const std::filesystem::path& folder) {
  std::filesystem::path built;
  for (const auto& part : folder) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
      return SystemError("cannot make the folder", built);
  }
  return {};
}

std::string AppendLineDurably(const std::filesystem::path& file, std::string line) {
  const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return SystemError("cannot open", file);
  // Without locks (some network file systems) the single O_APPEND write still
  // keeps lines apart.
  if (LockForAppending(fd) && EndsInsideALine(fd)) line.insert(line.begin(), '\n');
  std::string error;
  ssize_t written = 0;
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0)
    error = SystemError("cannot write to", file);
  else if (static_cast<std::size_t>(written) != line.size())
    error = "cannot write to " + platform::Utf8FromPath(file) + ": the disk took only part of the entry";
  else if (::fsync(fd) != 0)
    error = SystemError("cannot flush", file);
  ::close(fd);
  return error;
}
#endif

}  // namespace platform
