#include "config/atomic_file.h"
#include "platform/utf8_path.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace config {
namespace {

constexpr const char* kTemporaryMark = ".tmp-";

std::atomic<FolderFlushWatcher> folderFlushWatcher{nullptr};

// Twelve letters and digits from the system's random source: with the
// exclusive create, a name no other program (nor another write of this one)
// is using.
std::string RandomPart() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::uint64_t value = (std::uint64_t{random()} << 32) ^ random();
  std::string text;
  for (int i = 0; i < 12; ++i, value /= 36) text += kDigits[value % 36];
  return text;
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
  const auto folder = target.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

bool FlushFolder(const std::filesystem::path& folder);

// The folder of a rename, flushed; the watcher hears of it.
bool FlushFolderOf(const std::filesystem::path& target) {
  const auto folder = FolderOf(target);
  if (!FlushFolder(folder)) return false;
  if (const auto watcher = folderFlushWatcher.load()) watcher(folder);
  return true;
}

// Removes a file on the way out of a failure, keeping errno as the failure
// left it.
void RemoveQuietly(const std::filesystem::path& path) {
  const int reason = errno;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  errno = reason;
}

#ifdef _WIN32
int OpenNew(const std::filesystem::path& path, unsigned) {
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}
long WriteSome(int fd, const char* data, std::size_t size) {
  const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
  return _write(fd, data, chunk);
}
bool FlushFile(int fd) {
  return _commit(fd) == 0;
}
bool CloseFile(int fd) {
  return _close(fd) == 0;
}
// Windows has no way to flush a folder's entries; NTFS journals the rename.
bool FlushFolder(const std::filesystem::path&) {
  return true;
}
// Replaces the target in one step; WRITE_THROUGH returns only once the
// move is on the disk, as the folder's flush does on POSIX.
bool RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}
// _wrename never replaces a file that is there.
bool RenameIfFree(const std::filesystem::path& from, const std::filesystem::path& to, bool& taken) {
  if (_wrename(from.c_str(), to.c_str()) == 0) return true;
  std::error_code ignored;
  taken = std::filesystem::exists(to, ignored);
  return false;
}
#else
int OpenNew(const std::filesystem::path& path, unsigned mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
}
long WriteSome(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}
// Without the sync a power cut after the rename could leave an empty file.
bool FlushFile(int fd) {
  return ::fsync(fd) == 0;
}
bool CloseFile(int fd) {
  return ::close(fd) == 0;
}
// The rename is an entry of the folder: until the folder is flushed, a power
// cut may bring back the old file, or lose a new one.
bool FlushFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot flush a folder at all; they have nothing to lose.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
  const int reason = errno;
  ::close(fd);
  errno = reason;
  return ok;
}
bool RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}
// A hard link is made only when the name is free, in one step; the temporary
// name then goes. A file system without hard links gets the name reserved by
// an exclusive create, then filled by the rename.
bool RenameIfFree(const std::filesystem::path& from, const std::filesystem::path& to, bool& taken) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    RemoveQuietly(from);
    return true;
  }
  if (errno == EEXIST) {
    taken = true;
    return false;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    taken = errno == EEXIST;
    return false;
  }
  ::close(fd);
  return RenameReplacing(from, to);
}
#endif

bool WriteAll(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const long n = WriteSome(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n == 0) errno = ENOSPC;
      return false;
    }
  }
  return true;
}

// A new temporary file of `target`, holding `bytes` flushed to the disk; an
// empty path after a failure (nothing is left then).
std::filesystem::path WriteTemporary(const std::filesystem::path& target, std::string_view bytes,
                                     unsigned mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto temporary = target;
    temporary += kTemporaryMark;
    temporary += RandomPart();
    const int fd = OpenNew(temporary, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    bool ok = WriteAll(fd, bytes) && FlushFile(fd);
    const int reason = errno;
    ok = CloseFile(fd) && ok;
    if (ok) return temporary;
    if (reason != 0) errno = reason;
    RemoveQuietly(temporary);
    return {};
  }
  errno = EEXIST;
  return {};
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const std::function<bool()>& beforeRename, unsigned mode) {
  const auto temporary = WriteTemporary(target, bytes, mode);
  if (temporary.empty()) return false;
  if (beforeRename && !beforeRename()) {
    RemoveQuietly(temporary);
    errno = ECANCELED;
    return false;
  }
  if (!RenameReplacing(temporary, target)) {
    RemoveQuietly(temporary);
    return false;
  }
  return FlushFolderOf(target);
}

Creation CreateFileAtomically(const std::filesystem::path& target, std::string_view bytes, unsigned mode) {
  const auto temporary = WriteTemporary(target, bytes, mode);
  if (temporary.empty()) return Creation::Failed;
  bool taken = false;
  if (!RenameIfFree(temporary, target, taken)) {
    RemoveQuietly(temporary);
    return taken ? Creation::Exists : Creation::Failed;
  }
  return FlushFolderOf(target) ? Creation::Created : Creation::Failed;
}

void WatchFolderFlushes(FolderFlushWatcher watcher) {
  folderFlushWatcher = watcher;
}

std::vector<std::filesystem::path> TemporaryFilesOf(const std::filesystem::path& target) {
  const std::string prefix = platform::Utf8FromPath(target.filename()) + kTemporaryMark;
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(FolderOf(target), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (platform::Utf8FromPath(it->path().filename()).rfind(prefix, 0) == 0) found.push_back(it->path());
  }
  return found;
}

}  // namespace config
