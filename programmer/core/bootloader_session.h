#pragma once
// One connection to a device's bootloader and the operations the programming
// sequence builds on: identification, single bytes, configuration bytes with
// reconnecting retries, erasing, programming, read-back, run-mode byte.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "platform/prompter.h"
#include "programmer/core/bootloader.h"
#include "programmer/core/programmer_view.h"
#include "programmer/core/settings.h"

namespace programmer {

// Thrown out of every wait and loop once the window has been closed.
struct SequenceCancelled {};

// The chip's values from its INI section.
struct ChipValues {
  std::uint32_t pmrangelow = 0;
  std::uint32_t pmrangehigh = 0;
  std::uint8_t eraseblock = 0;
  std::uint8_t writeblock = 0;
  std::uint8_t bytesperaddr = 1;
};

// The things a session works with, handed in by the program or a test.
struct SessionContext {
  Settings& settings;
  Bootloader& boot;
  platform::Prompter& prompter;
  platform::Clock& clock;
  ProgrammerView& view;
};

// Address of the run-mode byte in EEPROM, new style and old style.
inline constexpr std::uint32_t kRunModeAddress = 0x00FF;
inline constexpr std::uint32_t kOldRunModeAddress = 0x7FFF;

// The byte the end marker fills the top row with.
inline constexpr std::uint8_t kEndMarkerByte = 0x55;

struct RunModeFailure {
  std::uint32_t address = 0;
  int code = 0;
};

class BootloaderSession {
 public:
  explicit BootloaderSession(SessionContext context) : c_(context) {}
  ~BootloaderSession() { CloseConnection(); }
  BootloaderSession(const BootloaderSession&) = delete;
  BootloaderSession& operator=(const BootloaderSession&) = delete;

  bool IdentifyDevice();
  int ReadOneByte(std::uint32_t address);
  int WriteConfigByte(std::uint32_t address, std::uint8_t value);
  int EraseFlash(std::uint32_t low, std::uint32_t high);
  int ProgramFlash(int rows);
  // Reads every programmed row back; an empty text when all agree, else the
  // message to show.
  std::string VerifyFlash();
  // The last 16-byte row of the programmed range filled with the end marker
  // byte; WritePIC's result, negative on failure.
  int WriteTopRowMarker();
  // The byte address of that row.
  std::uint32_t TopRow() const { return chip_.pmrangehigh & 0xFFFFF0; }
  // Writes the run-mode byte at its address (and at the other one with
  // TRY_BOTH); stops at the first write that fails and says which.
  std::optional<RunModeFailure> WriteRunModeByte(std::uint8_t value);
  void CloseConnection();

  // Yields to the window; throws SequenceCancelled once it has been closed.
  void Yield();
  // Waits, yielding, until the clock's seconds have moved on by `seconds`
  // (between seconds - 1 and seconds of real time).
  void WaitSeconds(int seconds);
  // Waits, yielding, for `duration` of monotonic time.
  void WaitFor(std::chrono::milliseconds duration);

  void Show(const std::string& text, platform::Icon icon);

  std::int32_t picHandle() const { return PicHandle_; }
  const ChipValues& chip() const { return chip_; }
  const std::string& ChipName() const { return ChipName_; }
  int DeviceCode() const { return DeviceCode_; }
  int Revision() const { return Revision_; }

 private:
  std::optional<ChipValues> ReadChipValues();
  std::int32_t OpenBootloader();

  SessionContext c_;
  std::int32_t PicHandle_ = 0;
  std::string ChipName_;
  int DeviceCode_ = 0;
  int Revision_ = 0;
  ChipValues chip_;
};

}  // namespace programmer
