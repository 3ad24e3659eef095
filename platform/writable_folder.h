#pragma once
// Whether the program may write into a folder. An installed program's folder
// belongs to root; a build folder or a portable copy belongs to the user, and
// there the program keeps its files beside itself.
#include <filesystem>

namespace platform {

// True when the current user may create files in `folder`.
bool IsWritableFolder(const std::filesystem::path& folder);

}  // namespace platform
