#pragma once
// Appending whole lines to a file that several programs share (the
// operations log): one writer at a time under a lock of the file, a line that
// an earlier failed write left without its end closed first, and the new
// line flushed to the disk before the call returns.
#include <filesystem>
#include <string>

namespace platform {

// Makes each missing folder of `folder`, private to the user where the system
// has such modes (Windows keeps the user's folder rights); folders that exist
// keep theirs. An error in words, or empty.
std::string MakePrivateFolders(const std::filesystem::path& folder);

// Appends `line` (ending in a line feed) to `file`, made private to the user
// when new. An error in words, or empty.
std::string AppendLineDurably(const std::filesystem::path& file, std::string line);

}  // namespace platform
