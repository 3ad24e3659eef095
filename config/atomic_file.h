#pragma once
// Replacing a file so that it is either wholly old or wholly new: the bytes go
// to a temporary file beside the target, are flushed to the disk, and only then
// is the temporary file renamed over the target. A full disk or a crash part
// way leaves the target as it was.
#include <filesystem>
#include <functional>
#include <string_view>

namespace config {

// The temporary file used for `target`: same folder, so that the rename stays
// on one file system.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);

// True when the target now holds `bytes`. `beforeRename` runs once the
// temporary file is complete; returning false abandons the write (the target
// is left alone and the temporary file removed).
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const std::function<bool()>& beforeRename = {});

}  // namespace config
