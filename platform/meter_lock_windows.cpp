// The meter lock on Windows: LockFileEx on one byte far beyond the holder's
// line (a locked range cannot be read by others, the line must stay
// readable). The lock belongs to the open handle, which is not inherited by
// started programs, and ends with the process.
#include <windows.h>

#include <cstdlib>
#include <system_error>

#include "platform/meter_lock_system.h"
#include "platform/utf8_path.h"

namespace platform::lock_system {

namespace {

HANDLE Native(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::string Why(const std::string& what) {
  return what + ": " + std::system_category().message(static_cast<int>(GetLastError()));
}

// Holder and reader must name this same byte, or their locks would not conflict. Windows lets a
// range past the end of the file be locked, so the file stays as short as its line.
OVERLAPPED LockedByte() {
  OVERLAPPED at{};
  at.Offset = 0;
  at.OffsetHigh = 1;  // 4 GiB in: far beyond any line
  return at;
}

Handle Open(const std::filesystem::path& file, DWORD access, DWORD disposition) {
  // Full sharing lets a reader open the file while the holder has it open for writing, and lets a
  // second would-be holder get as far as TryLock, which reports Busy instead of a failed open.
  HANDLE h = CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<Handle>(h);
}

}  // namespace

std::filesystem::path Folder(std::string& error) {
  std::filesystem::path folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code failed;
  if (runtime && *runtime && std::filesystem::path(runtime).is_absolute()) {
    folder = std::filesystem::path(runtime) / "dorvane";
  } else {
    // %TEMP% is the user's own folder.
    folder = std::filesystem::temp_directory_path(failed) / "dorvane-locks";
  }
  // Skipped after a failed temp lookup, so that `failed` keeps the first reason. A folder that
  // already exists is no error here.
  if (!failed) std::filesystem::create_directories(folder, failed);
  if (failed) {
    error = "cannot make the lock folder " + platform::Utf8FromPath(folder) + ": " + failed.message();
    return {};
  }
  return folder;
}

Handle OpenForHolder(const std::filesystem::path& file, std::string& error) {
  // OPEN_ALWAYS does not truncate: an attempt that then finds the lock busy leaves the holder's
  // line as it was.
  const Handle handle = Open(file, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (handle == kNoHandle) error = Why("cannot open the lock file " + platform::Utf8FromPath(file));
  return handle;
}

Handle OpenForReader(const std::filesystem::path& file) {
  return Open(file, GENERIC_READ, OPEN_EXISTING);
}

Try TryLock(Handle handle, bool exclusive, std::string& error) {
  OVERLAPPED at = LockedByte();
  // Shared locks do not conflict with each other, so two readers trying at once both get Locked;
  // an exclusive lock held elsewhere makes either kind Busy.
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (LockFileEx(Native(handle), flags, 0, 1, 0, &at)) return Try::Locked;
  if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) return Try::Busy;
  error = Why("cannot lock the lock file");
  return Try::Error;
}

void Close(Handle handle, bool emptyFirst) {
  // Emptying comes before the close, while the lock is still held, so it cannot wipe the line of a
  // next holder. It needs a handle with write access, which OpenForReader does not give.
  if (emptyFirst) {
    SetFilePointer(Native(handle), 0, nullptr, FILE_BEGIN);
    SetEndOfFile(Native(handle));
  }
  CloseHandle(Native(handle));  // ends the lock
}

void WriteLine(Handle handle, const std::string& line) {
  // SetEndOfFile cuts at the file pointer, so the rewind comes first; the pointer is then still at
  // 0, where WriteFile starts.
  SetFilePointer(Native(handle), 0, nullptr, FILE_BEGIN);
  SetEndOfFile(Native(handle));
  DWORD written = 0;
  WriteFile(Native(handle), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// Takes no lock, so it works while a holder has the file. At most 256 bytes come back, and an
// empty file gives "" just as a failure does.
std::string ReadText(const std::filesystem::path& file) {
  const Handle handle = OpenForReader(file);
  if (handle == kNoHandle) return {};
  char buffer[256];
  DWORD got = 0;
  const bool read = ReadFile(Native(handle), buffer, sizeof buffer, &got, nullptr);
  CloseHandle(Native(handle));
  return read ? std::string(buffer, got) : std::string();
}

long ThisProcess() {
  return static_cast<long>(GetCurrentProcessId());
}
long ParentProcess() {
  return 0;
}
void Sleep(int milliseconds) {
  ::Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace platform::lock_system
