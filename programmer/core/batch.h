#pragma once
// The batch run for production lines: no window and no dialog, every message
// on the error stream, and an exit status that tells the outcome.
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "programmer/core/bootloader.h"

namespace programmer {

inline constexpr int kExitCompleted = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitRefused = 2;  // the command line or INI file was refused

// 0 after "Programming complete." (or an identification shown), non-zero after
// any failure.
int RunBatch(const std::string& commandLine, const std::filesystem::path& folder, Bootloader& boot,
             platform::Clock& clock, std::ostream& messages);

}  // namespace programmer
