#pragma once
// The folder of the running program, where config.xml and the valve tables
// ship beside it.
#include <filesystem>

namespace config {

// The folder of the running executable; the current folder if the system
// cannot say.
std::filesystem::path ProgramFolder();

inline constexpr const char* kConfigFileName = "config.xml";

// config.xml in the program folder.
std::filesystem::path ConfigPath();

}  // namespace config
