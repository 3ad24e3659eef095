#pragma once
// config.xml and the valve tables ship beside the program.
#include <filesystem>

#include "platform/program_folder.h"

namespace config {

using platform::ProgramFolder;

inline constexpr const char* kConfigFileName = "config.xml";

// config.xml in the program folder.
std::filesystem::path ConfigPath();

}  // namespace config
