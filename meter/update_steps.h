#pragma once
// The steps of a firmware update, in their order, and the pauses between
// them. Both programs (and the recovery of a meter left in its boot loader)
// run these steps through one engine (update_engine.h); a front shows the
// step it is told of, in its own way.
#include <chrono>
#include <optional>
#include <string_view>

namespace meter {

enum class UpdateStep {
  Read,             // the block as the meter holds it: what goes back afterwards
  Backup,           // that block saved before anything is sent
  CheckHexFile,     // the HEX file parsed and checked while the meter still runs
  Programmer,       // fwloader: boot loader, erase, program, run-mode byte
  WaitForFirmware,  // the meter restarts into its new firmware
  Defaults,         // the settings the new firmware needs, and the programming date
  WriteBack,        // the block written back, without the serial number
  FactoryRequest,   // bytes 63 and 64 at 0, then the reset
  WaitForRestart,   // the firmware applies its factory values and restarts
  ResetVolume,      // the volume totaliser reset, stamped now
  ReadBack,         // everything read again
  Compare,          // the meter against the block read first
  Restore,          // what the factory request took, written back
  Verify,           // read again and compared once more
  Finished,
};

// The words a front shows for a step: "writing the settings back".
std::string_view Describe(UpdateStep step);
// The step's name as records keep it ("WriteBack"), and back.
std::string_view StepName(UpdateStep step);
std::optional<UpdateStep> StepNamed(std::string_view name);

// The pauses of the update. They go through the clock, so that a window can
// count them down and a test can pass them in no time.
namespace update_pause {
using std::chrono::milliseconds;
// After fwloader ends, the meter leaves its boot loader and starts the new
// firmware, which sets up its USB link before it answers a frame.
inline constexpr milliseconds kNewFirmwareStarts{4000};
// After the block write the meter copies its receive buffer into EEPROM; the
// factory request must not overtake the last bytes.
inline constexpr milliseconds kBeforeFactoryRequest{1000};
// The factory request resets the meter: the firmware rewrites its factory
// values into EEPROM at start (a page at a time)...
inline constexpr milliseconds kFactoryValuesWritten{3000};
// ...and then restarts its measurement and its USB link.
inline constexpr milliseconds kFirmwareRestarted{2000};
// The volume reset writes the reset date and the totaliser into EEPROM
// before the block may be read again.
inline constexpr milliseconds kVolumeResetWritten{2000};
// How often a restarting meter is asked whether it answers again.
inline constexpr milliseconds kPollInterval{1000};
}  // namespace update_pause

// How long, after its least pause, a restarting meter may take to answer
// again before it counts as gone: a slow USB enumeration on a busy hub takes
// several seconds, so the bound is generous.
inline constexpr std::chrono::seconds kRestartBound{30};
// How long fwloader may run. A whole program and erase of the Dorvane's flash
// takes well under a minute; a programmer still running after this is hung.
inline constexpr std::chrono::minutes kProgrammerTimeLimit{10};

}  // namespace meter
