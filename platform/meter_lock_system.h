#pragma once
// What the meter lock needs of the system, one form for POSIX (flock) and
// one for Windows (LockFileEx): the lock folder, opening the lock file,
// trying its lock without waiting, and the holder's line. Only
// meter_lock.cpp uses these.
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::lock_system {

using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

enum class Try { Locked, Busy, Error };

// $XDG_RUNTIME_DIR/dorvane, or the private fallback; created when missing.
// Empty, with `error`, when it cannot be made or is not the user's own.
std::filesystem::path Folder(std::string& error);

// Opens (creating, for the holder) the lock file; kNoHandle and `error` on a
// failure. A reader's open does not create it: kNoHandle with an empty error
// when there is no file.
Handle OpenForHolder(const std::filesystem::path& file, std::string& error);
Handle OpenForReader(const std::filesystem::path& file);

// Tries the exclusive (holder) or the shared (reader) lock without waiting.
Try TryLock(Handle handle, bool exclusive, std::string& error);
// Empties the file, lets the lock go and closes it.
void Close(Handle handle, bool emptyFirst);

// Replaces the file's content by `line`.
void WriteLine(Handle handle, const std::string& line);
// The file's first bytes; "" when it cannot be read.
std::string ReadText(const std::filesystem::path& file);

long ThisProcess();
// The process that started this one; 0 where the system does not say.
long ParentProcess();
void Sleep(int milliseconds);

}  // namespace platform::lock_system
