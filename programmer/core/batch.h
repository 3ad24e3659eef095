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

// The exit status tells a caller where the meter was left, so that it need
// not guess from what the meter answers afterwards.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitFailed = 1;        // failed; the meter still runs its firmware
inline constexpr int kExitRefused = 2;       // the command line or INI file was refused
inline constexpr int kExitInBootloader = 3;  // failed; the meter is left in its bootloader

// The program's exit status for a sequence's result: kExitCompleted after
// "Programming complete." or an identification shown; after a failure or a
// stopped run, kExitInBootloader once the bootloader had answered, otherwise
// kExitFailed.
int ExitStatusFor(const SequenceResult& result);

// The exit statuses as `fwloader --help` lists them, one per line.
std::string ExitStatusHelp();

// 0 after "Programming complete." (or an identification shown), non-zero after
// any failure.
int RunBatch(const std::string& commandLine, const std::filesystem::path& folder, Bootloader& boot,
             platform::Clock& clock, std::ostream& messages);

}  // namespace programmer
