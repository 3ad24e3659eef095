// PICBOOT_M through the real library against a simulated device and its
// bootloader, served in this process on a private device directory.
#include "picboot/picboot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/test_clock.h"
#include "sim/service.h"
#include "tests/link/scratch_dir.h"

namespace {

using namespace std::chrono_literals;
using sim::Bytes;
using sim::DeviceState;

constexpr std::uint32_t kMeter = 0x1A2B;
// Does not fit a signed 32-bit integer, so it reaches OpenPIC as a negative number.
constexpr std::uint32_t kTopBit = 0x80001234;
// Used both to set up the simulated devices and in EnterBootloader; the two have to agree or the
// device would not leave its firmware.
constexpr std::uint8_t kBootCommand = 23;

// OpenPIC takes a signed id. The cast keeps the 32 bits, so 0x80001234 turns negative and still
// names the same device.
std::int32_t AsId(std::uint32_t id) {
  return static_cast<std::int32_t>(id);
}

// The braces leave Retries at 0, so ReadPIC and WritePIC make one attempt per packet unless a test
// changes the record.
BootRecord Record(std::uint8_t command, std::uint8_t length, std::uint32_t address, std::uint8_t block = 1,
                  std::uint8_t bytesPerAddr = 1) {
  BootRecord r{};
  r.Command = command;
  r.Length = length;
  r.Address = address;
  r.BlockSize = block;
  r.BytesPerAddr = bytesPerAddr;
  return r;
}

// A packet buffer as the programmer keeps one: room for a 255-byte answer.
struct Packet {
  // size keeps the length of the request, because data is a full 255 bytes whatever was put in it.
  // The rest of data stays zero until an answer arrives.
  explicit Packet(std::initializer_list<std::uint8_t> bytes) : size(static_cast<std::int16_t>(bytes.size())) {
    std::copy(bytes.begin(), bytes.end(), data);
  }
  std::uint8_t data[255] = {};
  std::int16_t size;
};

// The 255 is the size of Packet's data, where the answer replaces the request.
std::int16_t Send(std::int32_t handle, Packet& packet, std::int16_t retries) {
  return SendGetPacket(handle, packet.data, packet.size, 255, retries);
}

class Picboot : public ::testing::Test {
 protected:
  // The service receives the directory and the clock here, and both devices are added before it
  // starts. Each reports product code 13 and listens for kBootCommand.
  Picboot() : service_(Options(dir_.path(), clock_)) {
    for (std::uint32_t id : {kMeter, kTopBit})
      service_.addDevice(sim::DeviceSpec{id, 13, {1, 6, 1}, kBootCommand});
    service_.start();
  }
  // A destructor's body runs before the members are destroyed, so the handles are closed while the
  // service is still there to see it.
  ~Picboot() override {
    for (std::int32_t h : opened_) ClosePIC(h);
  }

  // For handles the fixture should close. A test that closes a handle itself calls OpenPIC
  // directly, so that the destructor does not close it a second time. Results below 1 are error
  // codes and are not kept.
  std::int32_t Open(std::uint32_t id, std::int32_t side) {
    const std::int32_t h = OpenPIC(AsId(id), 0, side);
    if (h >= 1) opened_.push_back(h);
    return h;
  }

  // The service changes state in its own time, so this polls in steps of 1 ms for at least two
  // seconds before giving up. The state is read once more at the end, which also catches a change
  // during the last sleep.
  bool WaitFor(DeviceState wanted, std::uint32_t id = kMeter) {
    for (int i = 0; i < 2000 && service_.state(id) != wanted; ++i) std::this_thread::sleep_for(1ms);
    return service_.state(id) == wanted;
  }

  // The bootload command, as the programmer sends it to the running firmware.
  void EnterBootloader(std::uint32_t id = kMeter) {
    // A failed ASSERT ends this helper and not the test that called it; the test then meets the
    // failure at its next open.
    const std::int32_t h = OpenPIC(AsId(id), 0, PICBOOT_OPEN_FIRMWARE);
    ASSERT_GE(h, 1);
    // The command byte is followed by the two guard bytes; the other six are zero.
    const std::uint8_t command[9] = {kBootCommand, PICBOOT_GUARD_1, PICBOOT_GUARD_2};
    EXPECT_EQ(SendRawData(h, command, 9), 9);
    EXPECT_EQ(ClosePIC(h), 1);
    // The switch does not happen within the call to SendRawData. Opening the bootloader before
    // this state is reached gives PICBOOT_E_NO_DEVICE.
    ASSERT_TRUE(WaitFor(DeviceState::Bootloader, id));
  }

  std::int32_t OpenBootloader() {
    EnterBootloader();
    return Open(kMeter, PICBOOT_OPEN_BOOTLOADER);
  }

  // The packets written to the bootloader (W) or the answers read (R), as the
  // trace's hex texts.
  std::vector<std::string> BootTransfers(char direction) const {
    // A trace line is time, id, channel, direction and then the bytes in hex. Of a line ending in
    // "boot W 03 01 00 04 00", the result keeps "03 01 00 04 00".
    std::vector<std::string> found;
    for (const auto& line : service_.trace()) {
      std::istringstream in(line);
      std::string at, id, channel, dir;
      in >> at >> id >> channel >> dir;
      // The firmware's transfers run on the channel "dev", so the command that starts the
      // bootloader is not counted.
      if (channel != "boot" || dir.size() != 1 || dir[0] != direction) continue;
      std::string rest;
      std::getline(in, rest);
      // After the four words, rest still begins with the separating space, which is dropped. A
      // read that brought nothing is kept as an empty text, so time-outs can be counted.
      found.push_back(rest.empty() ? rest : rest.substr(1));
    }
    return found;
  }

  // Gives the memory as it is at the moment of the call; after a write it has to be fetched again.
  sim::Memory Memory() const { return service_.memory(kMeter); }

  // The short limits keep the tests on silence and restarts quick. keepTrace is what BootTransfers
  // reads from. The clock is passed by address and so must outlive the service.
  static sim::ServiceOptions Options(const std::filesystem::path& dir, const platform::Clock& clock) {
    sim::ServiceOptions options;
    options.directory = dir;
    options.timeLimit = 30ms;
    options.restartDelay = 10ms;
    options.keepTrace = true;
    options.clock = &clock;
    return options;
  }

  // Order matters: service_ is built from dir_ and clock_, so they come first, and they are
  // destroyed after it.
  ardv::testing::ScratchDeviceDir dir_;
  platform::fakes::TestClock clock_;
  sim::Service service_;
  std::vector<std::int32_t> opened_;
};

TEST_F(Picboot, OpensTheRunningFirmwareOrTheBootloader) {
  EXPECT_GE(Open(kMeter, PICBOOT_OPEN_FIRMWARE), 1);
  EXPECT_GE(Open(kTopBit, PICBOOT_OPEN_FIRMWARE), 1) << "an id with its top bit set";
  // A device offers one side at a time: its bootloader cannot be opened while the firmware runs,
  // nor its firmware once the bootloader has taken over.
  EXPECT_EQ(Open(kMeter, PICBOOT_OPEN_BOOTLOADER), PICBOOT_E_NO_DEVICE) << "not in its bootloader yet";
  EXPECT_EQ(Open(0x9999, PICBOOT_OPEN_FIRMWARE), PICBOOT_E_NO_DEVICE);
  for (std::int32_t side : {0, 1, 151, 249, -250}) EXPECT_EQ(Open(kMeter, side), PICBOOT_E_ARGUMENT) << side;

  EnterBootloader();
  EXPECT_GE(Open(kMeter, PICBOOT_OPEN_BOOTLOADER), 1);
  EXPECT_EQ(Open(kMeter, PICBOOT_OPEN_FIRMWARE), PICBOOT_E_NO_DEVICE) << "the firmware's object went away";
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "ARDV_BOOT_00001A2B"));
  EXPECT_GE(Open(kTopBit, PICBOOT_OPEN_FIRMWARE), 1) << "the other device runs on";
}

TEST_F(Picboot, ClosesEachHandleOnce) {
  // Opened without the fixture's Open, since this test does the closing itself.
  const std::int32_t h = OpenPIC(AsId(kMeter), 0, PICBOOT_OPEN_FIRMWARE);
  ASSERT_GE(h, 1);
  EXPECT_EQ(ClosePIC(h), 1);
  // A second close reports PICBOOT_E_HANDLE instead of success, as do the small numbers below,
  // which name no open handle.
  EXPECT_EQ(ClosePIC(h), PICBOOT_E_HANDLE);
  for (std::int32_t wrong : {0, -1, 1, 2}) {
    EXPECT_EQ(ClosePIC(wrong), PICBOOT_E_HANDLE) << wrong;
  }
}

TEST_F(Picboot, RawDataReachesTheRunningFirmware) {
  const std::int32_t h = Open(kMeter, PICBOOT_OPEN_FIRMWARE);
  const std::uint8_t version[9] = {0xF0};
  EXPECT_EQ(SendRawData(h, version, 9), 9);
  std::uint8_t buffer[PICBOOT_RAW_BUFFER] = {};
  // Starts at a value that is neither 0 nor 1, so the check for 0 shows that ReadRawData has set
  // it.
  std::uint8_t gone = 7;
  EXPECT_EQ(ReadRawData(h, buffer, &gone), 5);
  EXPECT_EQ(Bytes(buffer, buffer + 5), (Bytes{0xF0, 1, 13, 1, 6}));
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(ReadRawData(h, buffer, &gone), 0) << "nothing pending: the time-out";
  EXPECT_EQ(gone, 0);
  service_.unplug(kMeter);
  // The result is 0 both for a time-out and for a lost connection. The third argument tells them
  // apart: 0 for the first, 1 for the second.
  EXPECT_EQ(ReadRawData(h, buffer, &gone), 0);
  EXPECT_EQ(gone, 1) << "the connection ended";
  // The flag may be left out, at the price of not knowing why nothing came.
  EXPECT_EQ(ReadRawData(h, buffer, nullptr), 0);
}

TEST_F(Picboot, RawDataUpToTheSizeLimitGoesThroughAndPastItIsRefusedUnsent) {
  const std::int32_t h = Open(kMeter, PICBOOT_OPEN_FIRMWARE);
  std::vector<std::uint8_t> frame(4097, 0x11);
  EXPECT_EQ(SendRawData(h, frame.data(), 4096), 4096);
  EXPECT_EQ(SendRawData(h, frame.data(), 4097), PICBOOT_E_ARGUMENT);
  std::size_t frames = 0;
  // Each comparison adds 0 or 1. The firmware's trace must show the frame of 0x11 bytes once, from
  // the 4096-byte call; the call with 4097 bytes must leave nothing.
  for (const auto& line : service_.trace()) frames += line.find(" dev W 11 11") != std::string::npos;
  EXPECT_EQ(frames, 1u);
  const std::uint8_t version[9] = {0xF0};
  // A refused argument does not cost the caller the connection.
  EXPECT_EQ(SendRawData(h, version, 9), 9) << "the connection serves on";
}

TEST_F(Picboot, ReadsTheDeviceIdVersionFlashAndEeprom) {
  const std::int32_t h = OpenBootloader();
  std::uint8_t data[256] = {};
  BootRecord id = Record(PICBOOT_READ_FLASH, 2, 0x3FFFFE);
  ASSERT_EQ(ReadPIC(h, &id, data), 2);
  // The low byte comes first: 0x00 and 0x12 make 0x1200.
  EXPECT_EQ(data[1] * 256 + data[0], 0x1200) << "PIC18F4550, code 144, revision 0";

  BootRecord version = Record(PICBOOT_READ_VERSION, 2, 0);
  ASSERT_EQ(ReadPIC(h, &version, data), 2);
  EXPECT_EQ(Bytes(data, data + 2), (Bytes{0, 1}));

  // 100 bytes take two packets of at most 59 data bytes.
  BootRecord flash = Record(PICBOOT_READ_FLASH, 100, 0x01E0);
  ASSERT_EQ(ReadPIC(h, &flash, data), 100);
  const sim::Memory memory = Memory();
  // 0x01E0 + 100 is 0x0244, the end of the range compared.
  EXPECT_EQ(Bytes(data, data + 100), Bytes(memory.flash.begin() + 0x01E0, memory.flash.begin() + 0x0244));
  // 41 is 0x29, and 0x01E0 + 59 is 0x021B, sent with the low byte first as 1B 02 00.
  EXPECT_EQ(BootTransfers('W').back(), "01 29 1B 02 00") << "41 bytes from 0x01E0 + 59";

  // EEPROM addresses wrap at 256 bytes. 0x7FFF lands on 0xFF, and the two after it on 0 and 1.
  BootRecord eeprom = Record(PICBOOT_READ_EEPROM, 3, 0x7FFF);
  ASSERT_EQ(ReadPIC(h, &eeprom, data), 3);
  EXPECT_EQ(Bytes(data, data + 3), (Bytes{memory.eeprom[0xFF], memory.eeprom[0], memory.eeprom[1]}));
}

TEST_F(Picboot, ErasesAndProgramsARowAsTheProgrammerDoes) {
  const std::int32_t h = OpenBootloader();
  // The three address bytes stand low byte first, so 00 04 00 is 0x000400. The erase must come
  // before the write, because programming can clear bits but not set them.
  Packet erase{PICBOOT_ERASE_FLASH, 1, 0x00, 0x04, 0x00};
  // The simulated bootloader confirms an erase with the command byte alone, hence a length of 1.
  EXPECT_EQ(Send(h, erase, 5), 1);
  EXPECT_EQ(erase.data[0], PICBOOT_ERASE_FLASH);

  std::uint8_t row[16];
  for (int i = 0; i < 16; ++i) row[i] = static_cast<std::uint8_t>(0xF0 + i);
  BootRecord write = Record(PICBOOT_WRITE_FLASH, 16, 0x0400, 16);
  EXPECT_EQ(WritePIC(h, &write, row), 16);
  const Bytes flash = Memory().flash;
  EXPECT_EQ(Bytes(flash.begin() + 0x0400, flash.begin() + 0x0410), Bytes(row, row + 16));

  // Writing over programmed flash clears bits and sets none.
  std::uint8_t over[16];
  for (auto& b : over) b = 0x0F;
  EXPECT_EQ(WritePIC(h, &write, over), 16);
  // Old and new value are combined bit by bit: 0xF0 and 0x0F leave 0x00 in the first byte, 0xFF
  // and 0x0F leave 0x0F in the last.
  EXPECT_EQ(Memory().flash[0x0400], 0x00);
  EXPECT_EQ(Memory().flash[0x040F], 0x0F);

  // The configuration read also serves flash addresses: 0x00040F is the last byte of the row just
  // written. The answer is a five-byte header and one value, six in total.
  Packet read{PICBOOT_READ_CONFIG, 1, 0x0F, 0x04, 0x00};
  EXPECT_EQ(Send(h, read, 1), 6);
  EXPECT_EQ(read.data[5], 0x0F) << "ReadOneByte's value stands at byte 5";
}

TEST_F(Picboot, WritesAndReadsConfigurationBytes) {
  const std::int32_t h = OpenBootloader();
  // Address 0x300002 is configuration byte 2: the low address byte is the index, and 0x30 on top
  // selects the configuration area.
  Packet first{PICBOOT_WRITE_CONFIG, 1, 0x02, 0x00, 0x30, 0x19};
  Packet second{PICBOOT_WRITE_CONFIG, 1, 0x03, 0x00, 0x30, 0x0F};
  EXPECT_EQ(Send(h, first, 1), 1);
  EXPECT_EQ(Send(h, second, 1), 1);
  EXPECT_EQ(Memory().config[2], 0x19);
  EXPECT_EQ(Memory().config[3], 0x0F);
  Packet read{PICBOOT_READ_CONFIG, 1, 0x02, 0x00, 0x30};
  EXPECT_EQ(Send(h, read, 1), 6);
  EXPECT_EQ(read.data[5], 0x19);
  // Offset 0x0E is outside the configuration bytes the device accepts, so it answers with a
  // refusal.
  Packet outside{PICBOOT_WRITE_CONFIG, 1, 0x0E, 0x00, 0x30, 0x00};
  EXPECT_EQ(Send(h, outside, 1), PICBOOT_E_REFUSED);
}

TEST_F(Picboot, TheBootBlockRefusesAtOnceWithoutRetries) {
  const std::int32_t h = OpenBootloader();
  const sim::Memory before = Memory();
  Packet erase{PICBOOT_ERASE_FLASH, 1, 0x00, 0x00, 0x00};
  EXPECT_EQ(Send(h, erase, 5), PICBOOT_E_REFUSED);
  // 0x83 is the erase command 3 with PICBOOT_REFUSED_BIT set. The caller can still see which
  // command was refused.
  EXPECT_EQ(erase.data[0], 0x83) << "the refusal stands in the buffer";
  EXPECT_EQ(BootTransfers('W').size(), 1u) << "a refusal is not sent again";

  std::uint8_t row[16] = {};
  // The row covers 0x01F0 to 0x01FF, just below the application's start at 0x0200. Comparing the
  // whole flash shows that neither the erase nor this write changed a byte.
  BootRecord write = Record(PICBOOT_WRITE_FLASH, 16, 0x01F0, 16);
  EXPECT_EQ(WritePIC(h, &write, row), PICBOOT_E_REFUSED);
  EXPECT_EQ(Memory().flash, before.flash);
}

TEST_F(Picboot, ASilentBootloaderTimesOutAfterEveryRetry) {
  const std::int32_t h = OpenBootloader();
  // Set after the bootloader is open, so that the silence affects the packets and not the way in.
  service_.setSilent(kMeter, true);
  Packet erase{PICBOOT_ERASE_FLASH, 1, 0x00, 0x04, 0x00};
  EXPECT_EQ(Send(h, erase, 2), PICBOOT_E_TIMEOUT);
  // Two retries make three attempts, each with the same bytes and each followed by a read that
  // brings nothing.
  EXPECT_EQ(BootTransfers('W'), std::vector<std::string>(3, "03 01 00 04 00"));
  EXPECT_EQ(BootTransfers('R'), std::vector<std::string>(3, ""));

  std::uint8_t data[2];
  BootRecord id = Record(PICBOOT_READ_FLASH, 2, 0x3FFFFE);
  EXPECT_EQ(ReadPIC(h, &id, data), PICBOOT_E_TIMEOUT);
  // Three attempts from the erase plus one from ReadPIC, whose record asks for no retries.
  EXPECT_EQ(BootTransfers('W').size(), 4u) << "Retries 0: one attempt";
}

// The link gives up on an answer after ARDV_IO_TIMEOUT_MS and shuts that
// connection down; the library must carry on over a fresh one.
class PicbootClientTimeOut : public Picboot {
 protected:
  // The base class has already started the service by now; the test body opens its handles
  // afterwards, with the variable set. 300 ms is well above the service's own 30 ms limit, so a
  // hanging answer is what runs into it.
  PicbootClientTimeOut() { setenv("ARDV_IO_TIMEOUT_MS", "300", 1); }
  // The environment belongs to the whole process, so the variable must not be left for the tests
  // that follow.
  ~PicbootClientTimeOut() override { unsetenv("ARDV_IO_TIMEOUT_MS"); }
};

TEST_F(PicbootClientTimeOut, ARetryAfterTheClientGaveUpReachesTheDevice) {
  const std::int32_t h = OpenBootloader();
  service_.setFault(kMeter, {sim::FaultKind::Hang, 0, -1, 1});  // one answer never comes
  Packet erase{PICBOOT_ERASE_FLASH, 1, 0x00, 0x04, 0x00};
  EXPECT_EQ(Send(h, erase, 1), 1) << "the retry was answered";
  // The device saw the packet twice: the first attempt reached it and lost its answer, the second
  // went over the new connection.
  EXPECT_EQ(BootTransfers('W'), std::vector<std::string>(2, "03 01 00 04 00"));
  std::uint8_t data[2];
  BootRecord id = Record(PICBOOT_READ_FLASH, 2, 0x3FFFFE);
  EXPECT_EQ(ReadPIC(h, &id, data), 2) << "the handle serves on";
}

TEST_F(PicbootClientTimeOut, AHandleServesAgainOnceAHangingDeviceAnswers) {
  const std::int32_t h = OpenBootloader();
  // Without a count the fault lasts until clearFaults, so the retry hangs as well.
  service_.setFault(kMeter, {sim::FaultKind::Hang, 0});
  Packet erase{PICBOOT_ERASE_FLASH, 1, 0x00, 0x04, 0x00};
  EXPECT_EQ(Send(h, erase, 1), PICBOOT_E_TIMEOUT);
  EXPECT_EQ(BootTransfers('W').size(), 2u) << "both attempts reached the device";
  service_.clearFaults(kMeter);
  Packet again{PICBOOT_ERASE_FLASH, 1, 0x00, 0x04, 0x00};
  // With no retries this one attempt has to succeed, which shows that the old handle works again
  // without being reopened.
  EXPECT_EQ(Send(h, again, 0), 1);
}

TEST_F(Picboot, AWriteTheDeviceDidNotTakeIsSentAgain) {
  const std::int32_t h = OpenBootloader();
  // The number of refused writes is set against the retries: two refusals and two retries leave a
  // third attempt that is taken. Below, one retry is used up by the second refusal.
  service_.refuseWrites(kMeter, 2);
  Packet erase{PICBOOT_ERASE_FLASH, 1, 0x00, 0x04, 0x00};
  EXPECT_EQ(Send(h, erase, 2), 1) << "taken at the third attempt";
  service_.refuseWrites(kMeter, 2);
  Packet again{PICBOOT_ERASE_FLASH, 1, 0x00, 0x04, 0x00};
  // The result is PICBOOT_E_SEND and not a time-out, because no packet was taken that could have
  // been answered.
  EXPECT_EQ(Send(h, again, 1), PICBOOT_E_SEND);
}

TEST_F(Picboot, WritePicCutsItsDataIntoBlocksAtDeviceAddresses) {
  const std::int32_t h = OpenBootloader();
  struct Case {
    std::uint8_t length, block, bytesPerAddr;
    std::uint32_t address;
    std::vector<std::string> headers;
  };
  // Block 0 sets no limit, so 16 bytes go in one packet. Two bytes per address make an 8-byte
  // block advance the address by 4. A block of 64 is cut to the 59 bytes (0x3B) a packet carries,
  // and the other 41 (0x29) follow at 0x043B.
  const Case cases[] = {
      {16, 16, 1, 0x0400, {"02 10 00 04 00"}},
      {16, 0, 1, 0x0400, {"02 10 00 04 00"}},
      {16, 8, 1, 0x0400, {"02 08 00 04 00", "02 08 08 04 00"}},
      {16, 8, 2, 0x0200, {"02 08 00 02 00", "02 08 04 02 00"}},
      {1, 1, 1, 0x00FF, {"05 01 FF 00 00"}},
      {100, 64, 1, 0x0400, {"02 3B 00 04 00", "02 29 3B 04 00"}},
  };
  std::uint8_t data[100] = {};
  for (const auto& c : cases) {
    // The trace runs on through all rows, so each row compares just the transfers added after this
    // point.
    const std::size_t before = BootTransfers('W').size();
    // The row with a single byte is the one that goes to EEPROM, which is why its header starts
    // with 05.
    BootRecord r = Record(c.length == 1 ? PICBOOT_WRITE_EEPROM : PICBOOT_WRITE_FLASH, c.length, c.address,
                          c.block, c.bytesPerAddr);
    EXPECT_EQ(WritePIC(h, &r, data), c.length);
    std::vector<std::string> headers;
    // The first 14 characters are the header: five bytes of two digits with four spaces between
    // them.
    for (std::size_t i = before; i < BootTransfers('W').size(); ++i)
      headers.push_back(BootTransfers('W')[i].substr(0, 14));
    EXPECT_EQ(headers, c.headers) << int{c.length} << "/" << int{c.block} << "/" << int{c.bytesPerAddr};
  }
}

TEST_F(Picboot, TheRunModeByteSendsTheDeviceBackToItsFirmwareOnClose) {
  EnterBootloader();
  const std::int32_t h = OpenPIC(AsId(kMeter), 0, PICBOOT_OPEN_BOOTLOADER);
  ASSERT_GE(h, 1);
  const std::uint8_t run = 0x00;
  // Both writes end up in EEPROM byte 0xFF, since 0x7FFF wraps to it.
  BootRecord newPlace = Record(PICBOOT_WRITE_EEPROM, 1, 0x00FF);
  BootRecord oldPlace = Record(PICBOOT_WRITE_EEPROM, 1, 0x7FFF);
  EXPECT_EQ(WritePIC(h, &newPlace, &run), 1);
  EXPECT_EQ(WritePIC(h, &oldPlace, &run), 1);
  // Writing the byte does not restart the device by itself; it takes effect when the connection
  // closes. Further packets can therefore still be sent after it.
  EXPECT_EQ(service_.state(kMeter), DeviceState::Bootloader) << "until the connection closes";
  EXPECT_EQ(ClosePIC(h), 1);
  ASSERT_TRUE(WaitFor(DeviceState::Firmware));
  EXPECT_EQ(Memory().eeprom[0xFF], 0x00);
  const std::int32_t firmware = Open(kMeter, PICBOOT_OPEN_FIRMWARE);
  const std::uint8_t version[9] = {0xF0};
  EXPECT_EQ(SendRawData(firmware, version, 9), 9);
  std::uint8_t buffer[PICBOOT_RAW_BUFFER];
  EXPECT_EQ(ReadRawData(firmware, buffer, nullptr), 5) << "the firmware answers again";
}

TEST_F(Picboot, WithoutAnApplicationTheDeviceStaysInItsBootloader) {
  EnterBootloader();
  const std::int32_t h = OpenPIC(AsId(kMeter), 0, PICBOOT_OPEN_BOOTLOADER);
  ASSERT_GE(h, 1);
  // With the row at 0x0200 erased there is no application to start. The steps after it are those
  // that bring a device back to its firmware in the test above.
  Packet erase{PICBOOT_ERASE_FLASH, 1, 0x00, 0x02, 0x00};  // the application's reset vector
  EXPECT_EQ(Send(h, erase, 5), 1);
  const std::uint8_t run = 0x00;
  BootRecord runMode = Record(PICBOOT_WRITE_EEPROM, 1, 0x00FF);
  EXPECT_EQ(WritePIC(h, &runMode, &run), 1);
  EXPECT_EQ(ClosePIC(h), 1);
  // That nothing happens can be shown only by waiting; WaitFor would return at once, as the device
  // is already in this state.
  std::this_thread::sleep_for(50ms);  // five restart delays
  EXPECT_EQ(service_.state(kMeter), DeviceState::Bootloader);
  EXPECT_GE(Open(kMeter, PICBOOT_OPEN_BOOTLOADER), 1);
}

TEST_F(Picboot, TheResetPacketRestartsTheFirmware) {
  const std::int32_t h = OpenBootloader();
  // A full five-byte header whose other bytes are zero. It goes out through SendRawData, which
  // does not wait for an answer.
  const std::uint8_t reset[5] = {PICBOOT_RESET};
  EXPECT_EQ(SendRawData(h, reset, 5), 5);
  // Unlike the run-mode byte, the reset works while the handle is still open.
  ASSERT_TRUE(WaitFor(DeviceState::Firmware));
  EXPECT_GE(Open(kMeter, PICBOOT_OPEN_FIRMWARE), 1);
}

TEST_F(Picboot, EveryBootloaderTransferIsTraced) {
  const std::int32_t h = OpenBootloader();
  std::uint8_t data[2];
  BootRecord id = Record(PICBOOT_READ_FLASH, 2, 0x3FFFFE);
  ASSERT_EQ(ReadPIC(h, &id, data), 2);
  // The comparison is exact, so an additional transfer would fail it too. The answer repeats the
  // request's five bytes and adds the data 00 12.
  EXPECT_EQ(BootTransfers('W'), std::vector<std::string>{"01 02 FE FF 3F"});
  EXPECT_EQ(BootTransfers('R'), std::vector<std::string>{"01 02 FE FF 3F 00 12"});
}

TEST(PicbootArguments, BadArgumentsAreRefusedBeforeAnythingIsSent) {
  // A private device directory with no service behind it, so OpenPIC finds no device and no call
  // can reach a real one.
  ardv::testing::ScratchDeviceDir empty;
  std::uint8_t data[64] = {};
  // No handle with this number was opened. A call with bad arguments still reports
  // PICBOOT_E_ARGUMENT, so the arguments are checked before the handle; the rows that expect
  // PICBOOT_E_HANDLE need good arguments to get that far.
  const std::int32_t closed = 1000;
  BootRecord good = Record(PICBOOT_READ_FLASH, 2, 0x3FFFFE);
  struct Case {
    const char* what;
    int result;
    int expected;
  };
  BootRecord noLength = Record(PICBOOT_READ_FLASH, 0, 0);
  BootRecord writeCommand = Record(PICBOOT_WRITE_FLASH, 1, 0);
  BootRecord readCommand = Record(PICBOOT_READ_FLASH, 1, 0);
  // An erase is neither a read nor a write command here; it goes through SendGetPacket instead.
  BootRecord erase = Record(PICBOOT_ERASE_FLASH, 1, 0x400);
  BootRecord farAway = Record(PICBOOT_READ_FLASH, 1, 0x1000000);
  // The first byte has the highest 24-bit address; the second would need a 25th bit.
  BootRecord acrossTheTop = Record(PICBOOT_WRITE_FLASH, 2, 0xFFFFFF);
  // A block of 16 bytes cannot hold one whole address of 60 bytes.
  BootRecord wideAddress = Record(PICBOOT_WRITE_FLASH, 16, 0x400, 16, 60);
  // The calls are made while the table is being built; the loop below just compares their results.
  const Case cases[] = {
      {"ReadPIC without a record", ReadPIC(closed, nullptr, data), PICBOOT_E_ARGUMENT},
      {"ReadPIC without a buffer", ReadPIC(closed, &good, nullptr), PICBOOT_E_ARGUMENT},
      {"ReadPIC of no bytes", ReadPIC(closed, &noLength, data), PICBOOT_E_ARGUMENT},
      {"ReadPIC with a write command", ReadPIC(closed, &writeCommand, data), PICBOOT_E_ARGUMENT},
      {"ReadPIC past 24 bits", ReadPIC(closed, &farAway, data), PICBOOT_E_ARGUMENT},
      {"WritePIC running past 24 bits", WritePIC(closed, &acrossTheTop, data), PICBOOT_E_ARGUMENT},
      {"ReadPIC on a closed handle", ReadPIC(closed, &good, data), PICBOOT_E_HANDLE},
      {"WritePIC with a read command", WritePIC(closed, &readCommand, data), PICBOOT_E_ARGUMENT},
      {"WritePIC with the erase", WritePIC(closed, &erase, data), PICBOOT_E_ARGUMENT},
      {"WritePIC, 60 bytes per address", WritePIC(closed, &wideAddress, data), PICBOOT_E_ARGUMENT},
      {"SendGetPacket without a buffer", SendGetPacket(closed, nullptr, 5, 255, 1), PICBOOT_E_ARGUMENT},
      {"SendGetPacket of nothing", SendGetPacket(closed, data, 0, 255, 1), PICBOOT_E_ARGUMENT},
      {"SendGetPacket, no room for the answer", SendGetPacket(closed, data, 5, 0, 1), PICBOOT_E_ARGUMENT},
      {"SendGetPacket, negative retries", SendGetPacket(closed, data, 5, 255, -1), PICBOOT_E_ARGUMENT},
      {"SendGetPacket on a closed handle", SendGetPacket(closed, data, 5, 255, 1), PICBOOT_E_HANDLE},
      {"SendRawData of nothing", SendRawData(closed, data, 0), PICBOOT_E_ARGUMENT},
      {"SendRawData on a closed handle", SendRawData(closed, data, 5), PICBOOT_E_HANDLE},
      {"ReadRawData without a buffer", ReadRawData(closed, nullptr, nullptr), PICBOOT_E_ARGUMENT},
      {"ReadRawData on a closed handle", ReadRawData(closed, data, nullptr), PICBOOT_E_HANDLE},
      {"OpenPIC without a device service", static_cast<int>(OpenPIC(1, 0, PICBOOT_OPEN_BOOTLOADER)),
       PICBOOT_E_NO_DEVICE},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

}  // namespace
