#pragma once
// The batch run for production lines: no window and no dialog, every message
// on the error stream, and an exit status that tells the outcome.
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "programmer/core/bootloader.h"
#include "programmer/core/sequence.h"

namespace programmer {

inline constexpr int kExitCompleted = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitRefused = 2;  // the command line or INI file was refused

// The program's exit status for a sequence's outcome: kExitCompleted after
// "Programming complete." or an identification shown, kExitFailed after a
// failure or when the run was stopped.
int ExitStatusFor(Outcome outcome);

// 0 after "Programming complete." (or an identification shown), non-zero after
// any failure.
int RunBatch(const std::string& commandLine, const std::filesystem::path& folder, Bootloader& boot,
             platform::Clock& clock, std::ostream& messages);

}  // namespace programmer
