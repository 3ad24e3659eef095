#pragma once
// The programming sequence, run once when the programmer's window first shows:
// bootload command, identification, split of the HEX file, configuration
// bytes, erase, program, read-back, application check, run-mode byte.
#include <cstdint>
#include <ostream>
#include <vector>

#include "programmer/core/bootloader_session.h"

namespace programmer {

enum class Outcome {
  Completed,   // "Programming complete." was shown
  Identified,  // an identification-only run showed the device
  Failed,      // a failure's message was shown
  Cancelled,   // no file chosen, or the window was closed
};

// How far the run took the device, whatever its outcome: what a caller needs
// to know to pick up after a failure.
enum class Stage {
  NothingSent,   // the device still runs its firmware (or was never reached)
  InBootloader,  // its bootloader answered; the flash is as it was
  Erased,        // the erase was sent: the flash no longer holds a whole firmware
  Programmed,    // programmed, checked and told to run its firmware
};

struct SequenceResult {
  Outcome outcome = Outcome::Failed;
  Stage reached = Stage::NothingSent;
};

// Runs the whole sequence and closes the connection at every end. `trace`
// receives the raw trace of the SPY option.
SequenceResult RunSequence(SessionContext context, std::ostream& trace);

// The bootload command: CmdLen bytes, CmdVal, the guard bytes, then zeros.
std::vector<std::uint8_t> BootloadCommand(const Settings& settings);

// The guard bytes that the device's firmware expects behind the command code.
inline constexpr std::uint8_t kBootGuard1 = 0xA5;
inline constexpr std::uint8_t kBootGuard2 = 0x5A;

}  // namespace programmer
