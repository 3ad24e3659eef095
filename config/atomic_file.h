#pragma once
// Replacing a file so that it is either wholly old or wholly new, even with
// two programs writing it at once: the bytes go to a temporary file of a name
// nobody else can take (created exclusively, in the target's folder so that
// the rename stays on one file system), are flushed to the disk, and only then
// is the temporary file renamed over the target; the folder is flushed last,
// so that the rename itself survives a power cut. A full disk or a crash part
// way leaves the target as it was.
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace config {

// Permissions of a new file (before the umask): readable by others, or the
// user's own (backups, like the operations log). Windows keeps its own rules.
inline constexpr unsigned kSharedFileMode = 0644;
inline constexpr unsigned kPrivateFileMode = 0600;

// True when the target now holds `bytes`. `beforeRename` runs once the
// temporary file is complete; returning false abandons the write (the target
// is left alone and the temporary file removed). After a failure errno tells
// why.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const std::function<bool()>& beforeRename = {}, unsigned mode = kSharedFileMode);

enum class Creation {
  Created,
  Exists,  // a file of that name was there already, and is left alone
  Failed,  // errno tells why
};

// As WriteFileAtomically, but never replaces a file: the target appears
// whole, or not at all when its name is taken (also by another program at the
// same moment).
Creation CreateFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                              unsigned mode = kSharedFileMode);

// Told of every folder flushed after a rename (nothing by default): lets a
// test see that a new name is on the disk before the write returns.
using FolderFlushWatcher = void (*)(const std::filesystem::path& folder);
void WatchFolderFlushes(FolderFlushWatcher watcher);

// The temporary files of `target` in its folder ("<name>.tmp-<random>"): none
// once a write has ended, whatever its outcome; a crash may leave one.
std::vector<std::filesystem::path> TemporaryFilesOf(const std::filesystem::path& target);

}  // namespace config
