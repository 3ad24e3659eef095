#include "programmer/core/sequence.h"

#include <array>
#include <optional>

#include "platform/utf8_path.h"
#include "programmer/core/config_bytes.h"
#include "programmer/core/hex_file.h"
#include "programmer/core/region_folder.h"
#include "programmer/core/row_file.h"
#include "programmer/core/text.h"

namespace programmer {

namespace {

using platform::Icon;

constexpr std::uint32_t kApplicationCheckAddress = 0x0201;
constexpr int kApplicationMark = 0xEF;  // GOTO at the application's reset vector

// Keeps the window from closing for as long as it lives.
class NotClosable {
 public:
  NotClosable(ProgrammerView& view, bool active) : view_(view), active_(active) {
    if (active_) view_.setClosable(false);
  }
  ~NotClosable() {
    if (active_) view_.setClosable(true);
  }
  NotClosable(const NotClosable&) = delete;
  NotClosable& operator=(const NotClosable&) = delete;

 private:
  ProgrammerView& view_;
  bool active_;
};

class Sequence {
 public:
  Sequence(SessionContext context, std::ostream& trace)
      : c_(context), s_(context.settings), session_(context), trace_(trace) {}

  SequenceResult Run() {
    const Outcome outcome = Ended();
    return {outcome, reached_};
  }

 private:
  Outcome Ended() {
    try {
      return Steps();
    } catch (const SequenceCancelled&) {
      session_.CloseConnection();
      return Outcome::Cancelled;
    } catch (const BootloaderUnavailable& missing) {
      session_.Show(missing.what(), Icon::Critical);
      return Outcome::Failed;
    }
  }

  Outcome Fail(const std::string& text) {
    session_.Show(text, Icon::Critical);
    session_.CloseConnection();
    return Outcome::Failed;
  }

  void Status(const std::string& text) {
    c_.view.setStatus(text);
    session_.Yield();
  }

  Outcome Steps() {
    if (s_.SpyMode) return RawTrace();
    if (!s_.NoProg) {
      Status("Chargement du fichier en cours ...");
      if (s_.HexFile.empty() && !ChooseHexFile()) return Outcome::Cancelled;
    }
    if (s_.BootLoop) return BootLoop();
    Status("Starting boot loader ...");
    if (const std::int32_t handle = c_.boot.OpenPIC(s_.UsbID, 0, kOpenFirmware); handle >= 1) {
      SendBootloadCommand(handle);
      session_.WaitSeconds(2);
    } else if (BootloaderAnswers()) {
      reached_ = Stage::InBootloader;
      Status("Device already in boot loader");
    } else {
      return Fail("Cannot connect. Please check the USB cable");
    }
    Status("Waiting on connection ...");
    const bool identified = session_.IdentifyDevice();
    // Its bootloader opened: the device sits in it, identified or not.
    if (session_.picHandle() > 0) reached_ = Stage::InBootloader;
    if (!identified) {
      session_.CloseConnection();
      return Outcome::Failed;
    }
    int rows = 0;
    if (!s_.NoProg) {
      if (const auto refused = LoadHexFile(rows)) return *refused;
    }
    const std::string configText = ConfigText();
    if (!s_.IdOnly) {
      Status("Programming CONFIG bits ...");
      if (const auto failure = WriteConfigBytes(); !failure.empty())
        return Fail("Error programming CONFIG bits, code " + failure);
    }
    bool application = false;
    if (const auto failed = ProgramAndCheckApplication(rows, application)) return *failed;
    return Finish(application, configText);
  }

  // Splits the file and checks its rows; an outcome when it is refused.
  std::optional<Outcome> LoadHexFile(int& rows) {
    rows = SplitHexFile(s_.folder, s_.regions, HexPathForOpening(), c_.prompter);
    if (rows < 1) return Fail("Error loading file: " + s_.HexFile);
    if (const auto refused = RowOutsideTheRange())
      return Fail("Error loading file: " + s_.HexFile + " (" + *refused + ")");
    if (const auto clash = RowUnderTheMarker()) {
      return Fail("Error loading file: " + s_.HexFile + " (it holds data at 0x" + HexDigits(*clash, 6) +
                  ", in the top row, which the end marker fills with 55)");
    }
    return std::nullopt;
  }

  // Erase, program, read-back, application check and end marker; an outcome
  // when one of them failed.
  std::optional<Outcome> ProgramAndCheckApplication(int rows, bool& application) {
    // From the erase to the end marker, closing would leave the device
    // without a whole firmware.
    NotClosable busy(c_.view, !s_.NoProg);
    if (!s_.NoProg) {
      if (const auto outcome = EraseAndProgram(rows)) return *outcome;
    }
    // A failed read counts as no application: the meter is not told to run.
    application = session_.ReadOneByte(kApplicationCheckAddress) == kApplicationMark;
    Status(application ? "Leaving boot loader" : "FLASH empty or corrupt");
    if (application && !s_.NoProg && !s_.OldMode) {
      if (const int result = session_.WriteTopRowMarker(); result < 0)
        return Fail("Error writing the end marker at 0x" + HexDigits(session_.TopRow(), 6) + ", code " +
                    std::to_string(result));
    }
    return std::nullopt;
  }

  // The run-mode byte, then the outcome's message.
  Outcome Finish(bool application, const std::string& configText) {
    const std::uint8_t runMode = !application ? 0xFF : s_.NoProg ? 0x55 : 0x00;
    if (const auto failure = session_.WriteRunModeByte(runMode))
      return Fail("Error writing the run-mode byte at 0x" + HexDigits(failure->address, 4) + ", code " +
                  std::to_string(failure->code));
    // Without an application the bootloader keeps the device (run-mode byte
    // 0xFF): the programming failed, whatever was written before.
    if (!application && !s_.IdOnly) return Fail("FLASH empty or corrupt");
    if (s_.IdOnly)
      session_.Show("Device = " + session_.ChipName() +
                        " (Code = " + HexDigits(static_cast<std::uint32_t>(session_.DeviceCode()), 1) +
                        ") REV " + std::to_string(session_.Revision()) + "\r" + configText,
                    Icon::None);
    session_.CloseConnection();
    if (s_.IdOnly) return Outcome::Identified;
    reached_ = Stage::Programmed;
    session_.Show("Programming complete.", Icon::Information);
    return Outcome::Completed;
  }

  bool ChooseHexFile() {
    platform::FileDialog dialog;
    dialog.caption = "Open HEX File";
    dialog.filter = "INHEX32 Files (*.HEX)|*.HEX|All Files (*.*)|*.*";
    const auto chosen = c_.prompter.openFile(dialog);
    if (!chosen || chosen->empty()) return false;
    s_.HexFile = s_.HexPath = *chosen;
    return true;
  }

  // The file as the caller named it; the upper-cased name only when that is
  // all there is.
  std::string HexPathForOpening() const { return s_.HexPath.empty() ? s_.HexFile : s_.HexPath; }

  // The end marker overwrites the top row of the range after the image is
  // programmed. A file whose data there differ from the marker would lose
  // them without a word: it is refused before anything is erased. The byte
  // address of the first such byte, if any; 0xFF counts as no data, since
  // the row file cannot tell an erased byte from a byte never given.
  std::optional<std::uint32_t> RowUnderTheMarker() const {
    if (s_.OldMode) return std::nullopt;  // no marker is written
    const auto rows = ReadRowFile(RegionFilePath(s_.folder, s_.regions.ProgFile));
    if (!rows) return std::nullopt;  // already refused by the range check
    for (const Row& row : MergedImage(*rows)) {
      if (row.address != session_.TopRow()) continue;
      for (std::size_t i = 0; i < row.bytes.size(); ++i) {
        if (row.bytes[i] != 0xFF && row.bytes[i] != kEndMarkerByte)
          return row.address + static_cast<std::uint32_t>(i);
      }
    }
    return std::nullopt;
  }

  // Checked before anything is erased: a row that the bootloader would refuse
  // must not be found out only after the flash was emptied. Why the file is
  // refused, naming the first such row; nothing when every row fits.
  std::optional<std::string> RowOutsideTheRange() const {
    const auto file = RegionFilePath(s_.folder, s_.regions.ProgFile);
    const auto rows = ReadRowFile(file);
    if (!rows) return "its program rows could not be read back from " + platform::Utf8FromPath(file);
    const ChipValues& chip = session_.chip();
    const std::string range = "the program range 0x" + HexDigits(chip.pmrangelow, 6) + " to 0x" +
                              HexDigits(chip.pmrangehigh, 6) + " of the " + session_.ChipName();
    for (const Row& row : *rows) {
      const std::string at = "it holds a row at 0x" + HexDigits(row.address, 6);
      if (row.address < chip.pmrangelow) return at + ", below " + range;
      if (std::uint64_t{row.address} + 15 > chip.pmrangehigh) return at + ", beyond " + range;
    }
    return std::nullopt;
  }

  // Sends the bootload command on an open firmware connection and closes it.
  void SendBootloadCommand(std::int32_t handle) {
    auto command = BootloadCommand(s_);
    c_.boot.SendRawData(handle, command.data(), static_cast<std::int32_t>(command.size()));
    c_.boot.ClosePIC(handle);
  }

  // A device whose programming was cut short restarts in its bootloader: its
  // firmware side cannot be opened, but its bootloader side (the same id) can,
  // and it needs no bootload command. The probe's connection is closed; the
  // identification opens its own.
  bool BootloaderAnswers() {
    const std::int32_t handle = c_.boot.OpenPIC(s_.UsbID, 0, kOpenBootloader);
    if (handle < 1) return false;
    c_.boot.ClosePIC(handle);
    return true;
  }

  Outcome BootLoop() {
    for (;;) {
      const std::int32_t handle = c_.boot.OpenPIC(s_.UsbID, 0, kOpenFirmware);
      if (handle < 1) return Fail("Cannot connect. Please check the USB cable");
      SendBootloadCommand(handle);
      // The loop ends when the firmware side no longer opens: once a command
      // went out, that is the device restarted into its bootloader.
      reached_ = Stage::InBootloader;
      session_.WaitFor(std::chrono::milliseconds(800));
    }
  }

  std::string ByteText(int value) const {
    return value < 0 ? HexDigits(static_cast<std::uint16_t>(value), 4)
                     : HexDigits(static_cast<std::uint32_t>(value), 1);
  }

  std::string ConfigText() {
    std::string text = "CONFIG bits: ";
    for (const std::uint32_t address : {0x300002u, 0x300003u, 0x300006u})
      text += "\r\n   0x" + HexDigits(address, 6) + " - " + ByteText(session_.ReadOneByte(address));
    return text;
  }

  // Empty on success, else "code/step".
  std::string WriteConfigBytes() {
    const auto row = ConfigBytesFor(s_.Device);
    if (StopsAtFirstConfigFailure(s_.Device)) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        const int result = session_.WriteConfigByte(row[i].address, row[i].value);
        if (result != 1) return std::to_string(result) + "/" + std::to_string(i + 1);
      }
      return {};
    }
    bool failed = false;
    for (const ConfigWrite& write : row) failed |= session_.WriteConfigByte(write.address, write.value) != 1;
    return failed ? "0/0" : "";
  }

  std::optional<Outcome> EraseAndProgram(int rows) {
    c_.view.setProgressVisible(true);
    Status("Erasing FLASH ...");
    // An erase cut short leaves the flash as torn as a finished one.
    reached_ = Stage::Erased;
    if (session_.EraseFlash(session_.chip().pmrangelow, session_.chip().pmrangehigh) != 1)
      return Fail("Erreur effacement");
    Status("Programming ...");
    if (session_.ProgramFlash(rows) != 1) return Fail("Write error!");
    Status("Verifying ...");
    if (const std::string difference = session_.VerifyFlash(); !difference.empty()) return Fail(difference);
    return std::nullopt;
  }

  Outcome RawTrace() {
    const std::int32_t handle = c_.boot.OpenPIC(s_.UsbID, 0, kOpenFirmware);
    if (handle < 1) return Fail("Cannot connect. Please check the USB cable");
    struct Closer {
      Bootloader& boot;
      std::int32_t handle;
      ~Closer() { boot.ClosePIC(handle); }
    } closer{c_.boot, handle};
    std::array<std::uint8_t, kRawBufferSize> buffer{};
    for (;;) {
      session_.Yield();
      std::uint8_t flag = 0;
      const int received = c_.boot.ReadRawData(handle, buffer.data(), flag);
      for (int i = 0; i < received && i < kRawBufferSize; ++i)
        trace_ << HexDigits(buffer[static_cast<std::size_t>(i)], 2) << ' ';
      if (received > 0) trace_ << std::endl;
    }
  }

  SessionContext c_;
  Settings& s_;
  BootloaderSession session_;
  std::ostream& trace_;
  Stage reached_ = Stage::NothingSent;
};

}  // namespace

std::vector<std::uint8_t> BootloadCommand(const Settings& settings) {
  std::vector<std::uint8_t> command(settings.CmdLen, 0);
  if (command.size() > 0) command[0] = settings.CmdVal;
  if (command.size() > 1) command[1] = kBootGuard1;
  if (command.size() > 2) command[2] = kBootGuard2;
  return command;
}

SequenceResult RunSequence(SessionContext context, std::ostream& trace) {
  return Sequence(context, trace).Run();
}

}  // namespace programmer
