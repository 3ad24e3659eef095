/*
 * Turns the steps of a programming run into calls on the bootloader library, all sharing one
 * connection handle. IdentifyDevice comes first: it opens the connection, names the chip and fills
 * chip_, whose block sizes and address unit the erase, write and verify steps depend on. Device
 * failures come back as return values for the caller to judge, and only identification shows
 * messages itself. The long loops call Yield, which keeps the view alive and leaves by an
 * exception once it is closed.
 */
#include "programmer/core/bootloader_session.h"

#include <array>
#include <fstream>

#include "programmer/core/ini_file.h"
#include "programmer/core/region_folder.h"
#include "programmer/core/row_file.h"
#include "programmer/core/startup.h"
#include "programmer/core/text.h"

namespace programmer {

namespace {

// Flash reads, flash writes and EEPROM writes carry their command in a BootRecord; the erase and
// configuration commands go out as raw packets through SendGetPacket.
constexpr std::uint8_t kCmdReadFlash = 1;
constexpr std::uint8_t kCmdWriteFlash = 2;
constexpr std::uint8_t kCmdEraseFlash = 3;
constexpr std::uint8_t kCmdWriteEeprom = 5;
constexpr std::uint8_t kCmdReadConfig = 6;
constexpr std::uint8_t kCmdWriteConfig = 7;
constexpr std::uint32_t kDeviceIdAddress = 0x3FFFFE;
constexpr std::int32_t kReceiveLimit = 255;
constexpr int kConfigWriteAttempts = 4;
// Answers come back in the packet buffer, up to the receive limit.
using PacketBuffer = std::array<std::uint8_t, kReceiveLimit + 1>;

// Result of a programming row that is not a row line: the file was changed
// behind the programmer's back.
constexpr int kBrokenRowFile = -1;

BootRecord Record(std::uint8_t command, std::uint8_t length, std::uint32_t address, std::uint8_t blockSize,
                  std::uint8_t bytesPerAddr) {
  BootRecord record;
  record.Command = command;
  record.Length = length;
  record.Address = address;
  record.BlockSize = blockSize;
  record.BytesPerAddr = bytesPerAddr;
  return record;
}

// cmd, 1, then the address as three bytes, low byte first.
PacketBuffer Packet(std::uint8_t command, std::uint32_t address) {
  PacketBuffer packet{};
  packet[0] = command;
  packet[1] = 1;
  // The casts keep the low eight bits: address 0x12345 becomes 0x45, 0x23, 0x01.
  packet[2] = static_cast<std::uint8_t>(address);
  packet[3] = static_cast<std::uint8_t>(address >> 8);
  packet[4] = static_cast<std::uint8_t>(address >> 16);
  return packet;
}

// Refuses anything outside lowest to 255 before the cast, which would otherwise turn 256 into 0.
std::optional<std::uint8_t> ByteValue(const std::string& text, int lowest) {
  const auto value = ParseDecimal(text);
  if (!value || *value < lowest || *value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

// Caps at the largest int, so a span such as 0xFFFFFFFF does not reach the progress bar as a
// negative number.
int ToProgress(std::uint64_t value) {
  return value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value);
}

}  // namespace

void BootloaderSession::Show(const std::string& text, platform::Icon icon) {
  c_.prompter.show(ProgrammerMessage(text, icon));
}

// Throws SequenceCancelled when the view is closed. The flash loops call it before each device
// request, so a stop falls between two requests and never inside one.
void BootloaderSession::Yield() {
  c_.view.processEvents();
  if (c_.view.closed()) throw SequenceCancelled{};
}

void BootloaderSession::WaitSeconds(int seconds) {
  // Waiting for the seconds to reach a later value, not to equal it: a window
  // that stalls across that second would otherwise wait a whole minute.
  const std::time_t until = c_.clock.wallTime() + seconds;
  while (c_.clock.wallTime() < until) {
    Yield();
    c_.clock.pause(std::chrono::milliseconds(10));
  }
}

// Uses the monotonic clock in milliseconds, for waits finer than WaitSeconds gives. A duration of
// zero returns at once, without a Yield.
void BootloaderSession::WaitFor(std::chrono::milliseconds duration) {
  const auto until = c_.clock.monotonic() + duration;
  while (c_.clock.monotonic() < until) {
    Yield();
    c_.clock.pause(std::chrono::milliseconds(10));
  }
}

std::int32_t BootloaderSession::OpenBootloader() {
  return c_.boot.OpenPIC(c_.settings.UsbID, 0, kOpenBootloader);
}

// True means the run may go on. Each failure has already been shown to the user, so the caller
// need not report it again.
bool BootloaderSession::IdentifyDevice() {
  // An open connection is reused; a handle of 0 stands for none.
  if (PicHandle_ <= 0) {
    PicHandle_ = OpenBootloader();
    if (PicHandle_ < 0) {
      PicHandle_ = 0;
      Show("USB connection impossible", platform::Icon::Critical);
      return false;
    }
  }
  std::array<std::uint8_t, 11> id{};
  BootRecord record = Record(kCmdReadFlash, 2, kDeviceIdAddress, 1, 1);
  if (c_.boot.ReadPIC(PicHandle_, record, id.data()) <= 0) {
    Show("Communication error", platform::Icon::Critical);
    return false;
  }
  // Taken as unsigned: a chip's identifier is two bytes, not a signed number.
  const int identifier = id[1] * 256 + id[0];
  // The low five bits are the revision and the rest the device code: bytes 67 and 18 give 18 * 256
  // + 67 = 4675, which is device code 146, revision 3. The INI file is searched for the decimal
  // "146", while the message below shows the code in hexadecimal.
  DeviceCode_ = identifier / 32;
  Revision_ = identifier % 32;
  const IniFile ini = IniFile::Load(IniPath(c_.settings.folder)).value_or(IniFile{});
  ChipName_ = ini.ReadIniValue("DEVICELIST", std::to_string(DeviceCode_));
  if (ChipName_.empty()) ChipName_ = "UNKNOWN";
  // Even an unknown chip counts as identified here. This path does not fill chip_, so no erase,
  // write or verify may follow it.
  if (c_.settings.IdOnly) return true;
  if (ChipName_ == "UNKNOWN") {
    Show("Device code " + HexDigits(static_cast<std::uint32_t>(DeviceCode_), 1) + " Rev " +
             std::to_string(Revision_) + " not defined",
         platform::Icon::Warning);
    return false;
  }
  // A substring test: Target may name more than the chip, as long as the chip's name stands
  // somewhere in it.
  if (c_.settings.Target.find(ChipName_) == std::string::npos) {
    Show(c_.settings.Target + ":" + ChipName_ + " not defined for this hardware", platform::Icon::None);
    return false;
  }
  const auto values = ReadChipValues();
  if (!values) return false;
  chip_ = *values;
  return true;
}

// Checks the values one after another and shows a message for the first bad one only. The caller
// stores the result just when all five are good, so chip_ is never half filled.
std::optional<ChipValues> BootloaderSession::ReadChipValues() {
  const IniFile ini = IniFile::Load(IniPath(c_.settings.folder)).value_or(IniFile{});
  auto bad = [&](const char* key, const std::string& text, const char* wanted) -> std::optional<ChipValues> {
    Show("Chip " + ChipName_ + ": " + key + " \"" + text + "\" in PROGRAMMER.INI is not " + wanted,
         platform::Icon::Critical);
    return std::nullopt;
  };
  ChipValues chip;
  const std::string low = ini.ReadIniValue(ChipName_, "pmrangelow");
  const std::string high = ini.ReadIniValue(ChipName_, "pmrangehigh");
  const std::string erase = ini.ReadIniValue(ChipName_, "eraseblock");
  const std::string write = ini.ReadIniValue(ChipName_, "writeblock");
  const std::string perAddr = ini.ReadIniValue(ChipName_, "bytesperaddr");
  const auto lowValue = ParseHex32(low);
  if (!lowValue) return bad("pmrangelow", low, "a hexadecimal address");
  const auto highValue = ParseHex32(high);
  if (!highValue) return bad("pmrangehigh", high, "a hexadecimal address");
  // An erase block of 0 would never move the erase on.
  const auto eraseValue = ByteValue(erase, 1);
  if (!eraseValue) return bad("eraseblock", erase, "a number from 1 to 255");
  // Zero is allowed here because the value is only passed on in the record and no loop steps by
  // it.
  const auto writeValue = ByteValue(write, 0);
  if (!writeValue) return bad("writeblock", write, "a number from 0 to 255");
  // At least 1, because row addresses are divided by it.
  const auto perAddrValue = ByteValue(perAddr, 1);
  if (!perAddrValue) return bad("bytesperaddr", perAddr, "a number from 1 to 255");
  chip.pmrangelow = *lowValue;
  chip.pmrangehigh = *highValue;
  chip.eraseblock = *eraseValue;
  chip.writeblock = *writeValue;
  chip.bytesperaddr = *perAddrValue;
  return chip;
}

// Returns the byte as 0 to 255, or the library's negative error code; the int keeps a byte of 0xFF
// (255) apart from an error.
int BootloaderSession::ReadOneByte(std::uint32_t address) {
  PacketBuffer packet = Packet(kCmdReadConfig, address);
  const int result = c_.boot.SendGetPacket(PicHandle_, packet.data(), 5, kReceiveLimit, 1);
  if (result < 0) return result;
  // The answer overwrites the request in the same buffer, and the data follows the five bytes of
  // command, length and address.
  return packet[5];
}

// Returns 1 on success, otherwise the code of the last attempt. The three retries each add a wait
// of about two seconds.
int BootloaderSession::WriteConfigByte(std::uint32_t address, std::uint8_t value) {
  int result = 0;
  for (int attempt = 1; attempt <= kConfigWriteAttempts; ++attempt) {
    if (attempt > 1) {
      // The bootloader may have dropped the connection: start a fresh one.
      c_.boot.ClosePIC(PicHandle_);
      // Cleared before the wait: WaitSeconds can throw, and a later CloseConnection would then
      // close the same handle twice.
      PicHandle_ = 0;
      WaitSeconds(2);
      PicHandle_ = OpenBootloader();
    }
    // Built anew for each attempt, because the library writes its answer into the packet.
    PacketBuffer packet = Packet(kCmdWriteConfig, address);
    packet[5] = value;
    result = c_.boot.SendGetPacket(PicHandle_, packet.data(), 6, kReceiveLimit, 1);
    if (result >= 0) return 1;
  }
  return result;
}

// Erases from low to high inclusive, one packet per erase block. With an eraseblock of 64, 0x800
// to 0x8FF takes four packets, at 0x800, 0x840, 0x880 and 0x8C0. When high is below low nothing is
// sent and the result is still 1.
int BootloaderSession::EraseFlash(std::uint32_t low, std::uint32_t high) {
  c_.view.setProgressRange(high >= low ? ToProgress(high - low) : 0);
  // 64 bits wide, so that stepping past a high near 0xFFFFFFFF ends the loop instead of wrapping
  // round to 0.
  for (std::uint64_t address = low; address <= high; address += chip_.eraseblock) {
    c_.view.setProgressValue(ToProgress(address - low));
    Yield();
    PacketBuffer packet = Packet(kCmdEraseFlash, static_cast<std::uint32_t>(address));
    const int result = c_.boot.SendGetPacket(PicHandle_, packet.data(), 5, kReceiveLimit, 5);
    if (result < 0) return result;
  }
  return 1;
}

// Sends the rows in file order until the file ends; the parameter only sets the progress range.
// Stops at the first bad line or failed write, leaving the earlier rows in the chip.
int BootloaderSession::ProgramFlash(int rows) {
  std::ifstream in(RegionFilePath(c_.settings.folder, c_.settings.regions.ProgFile), std::ios::binary);
  if (!in) return kBrokenRowFile;
  c_.view.setProgressRange(rows);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    c_.view.setProgressValue(number);
    Yield();
    const auto row = ParseRowLine(line);
    if (!row) return kBrokenRowFile;
    // A copy, because WritePIC takes a pointer to bytes it may change.
    auto bytes = row->bytes;
    // Row files count bytes while the device counts addresses: with two bytes per address, the row
    // at 0x1000 is written at 0x800.
    BootRecord record =
        Record(kCmdWriteFlash, 16, row->address / chip_.bytesperaddr, chip_.writeblock, chip_.bytesperaddr);
    const int result = c_.boot.WritePIC(PicHandle_, record, bytes.data());
    if (result < 0) return result;
  }
  return 1;
}

// An empty string means the flash matches; otherwise the text names the first difference and no
// further row is read.
std::string BootloaderSession::VerifyFlash() {
  const auto rows = ReadRowFile(RegionFilePath(c_.settings.folder, c_.settings.regions.ProgFile));
  if (!rows) return "Verify error: the program rows cannot be read back from " + c_.settings.regions.ProgFile;
  // The comparison runs against the merged image, not the file's lines, so the progress range is
  // the image's size and can differ from ProgramFlash's.
  const std::vector<Row> image = MergedImage(*rows);
  c_.view.setProgressRange(static_cast<int>(image.size()));
  int number = 0;
  for (const Row& row : image) {
    c_.view.setProgressValue(++number);
    Yield();
    std::array<std::uint8_t, 64> read{};  // room beyond the row, as for the identifier
    // The block size is the 16 bytes of a row here, not the chip's writeblock.
    BootRecord record = Record(kCmdReadFlash, 16, row.address / chip_.bytesperaddr, 16, chip_.bytesperaddr);
    const int result = c_.boot.ReadPIC(PicHandle_, record, read.data());
    const std::string where = "0x" + HexDigits(row.address, 6);
    if (result <= 0)
      return "Verify error: the row at " + where + " cannot be read back (code " + std::to_string(result) +
             ")";
    for (std::size_t i = 0; i < 16; ++i)
      if (read[i] != row.bytes[i])
        return "Verify error at 0x" + HexDigits(row.address + static_cast<std::uint32_t>(i), 6) +
               ": written " + HexDigits(row.bytes[i], 2) + ", read back " + HexDigits(read[i], 2);
  }
  return {};
}

// Fills the whole 16-byte top row with the marker byte and returns WritePIC's result, negative on
// failure.
int BootloaderSession::WriteTopRowMarker() {
  std::array<std::uint8_t, 16> marker;
  marker.fill(kEndMarkerByte);
  BootRecord record =
      Record(kCmdWriteFlash, 16, TopRow() / chip_.bytesperaddr, chip_.writeblock, chip_.bytesperaddr);
  return c_.boot.WritePIC(PicHandle_, record, marker.data());
}

// OldMode picks which address is written first, and TryBoth whether the other follows. A failure
// at the first address ends the call, so the second is then left untouched; the result tells which
// address failed and with what code.
std::optional<RunModeFailure> BootloaderSession::WriteRunModeByte(std::uint8_t value) {
  const std::uint32_t first = c_.settings.OldMode ? kOldRunModeAddress : kRunModeAddress;
  const std::uint32_t second = c_.settings.OldMode ? kRunModeAddress : kOldRunModeAddress;
  for (const std::uint32_t address : {first, second}) {
    if (address == second && !c_.settings.TryBoth) break;
    // A fresh copy for each write, since the library gets a pointer it may write through.
    std::uint8_t byte = value;
    BootRecord record = Record(kCmdWriteEeprom, 1, address, 1, 1);
    if (const int result = c_.boot.WritePIC(PicHandle_, record, &byte); result < 0) {
      return RunModeFailure{address, result};
    }
  }
  return std::nullopt;
}

// May be called repeatedly or with nothing open; resetting the handle makes the next
// IdentifyDevice open a new connection.
void BootloaderSession::CloseConnection() {
  if (PicHandle_ > 0) c_.boot.ClosePIC(PicHandle_);
  PicHandle_ = 0;
}

}  // namespace programmer
