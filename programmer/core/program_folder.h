#pragma once
#include <filesystem>

namespace programmer {

// The folder of the running program, where its INI file, its region files and
// the bootloader library lie; the current folder if the system cannot say.
std::filesystem::path ProgramFolder();

}  // namespace programmer
