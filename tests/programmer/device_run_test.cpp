// Whole programmer runs through the real PICBOOT_M, loaded from the output
// folder as fwloader loads it, against a simulated meter and its bootloader
// served in this process.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <thread>

#include "hex_records.h"
#include "platform/testing/scoped_variable.h"
#include "platform/testing/scratch_folder.h"
#include "platform/testing/scripted_prompter.h"
#include "platform/testing/stepping_clock.h"
#include "platform/testing/test_clock.h"
#include "programmer/core/batch.h"
#include "programmer/core/picboot_library.h"
#include "programmer/core/sequence.h"
#include "programmer/core/startup.h"
#include "sim/service.h"
#include "test_support.h"
#include "tests/link/scratch_dir.h"

namespace programmer {
namespace {

using namespace std::chrono_literals;
using namespace programmer::testing;
using sim::DeviceState;

// Positive as a signed 32-bit number, so the casts to the library's signed ID type keep its value.
constexpr std::uint32_t kMeter = 0x00C0FFEE;

using platform::fakes::SteppingClock;

// The real library, with a hook before each call for the failures of a run.
class Interposed : public Bootloader {
 public:
  // Holds a reference and owns nothing, so the wrapped library must outlive this object.
  explicit Interposed(Bootloader& real) : real_(real) {}
  // An empty hook is skipped and the call passes straight through. A hook runs before the real
  // call, so a fault it arms hits that very call.
  std::function<void(std::int32_t mode)> beforeOpen;
  // The record and the data are passed on after the hook returns, so a hook can also change the
  // bytes that go out.
  std::function<void(BootRecord&, std::uint8_t*)> beforeWrite;
  std::function<void(const std::uint8_t* packet)> beforePacket;

  std::int32_t OpenPIC(std::int32_t id, std::int32_t reserved, std::int32_t mode) override {
    if (beforeOpen) beforeOpen(mode);
    return real_.OpenPIC(id, reserved, mode);
  }
  std::int16_t ClosePIC(std::int32_t h) override { return real_.ClosePIC(h); }
  std::int16_t SendRawData(std::int32_t h, const std::uint8_t* b, std::int32_t n) override {
    return real_.SendRawData(h, b, n);
  }
  std::int16_t ReadRawData(std::int32_t h, std::uint8_t* b, std::uint8_t& f) override {
    return real_.ReadRawData(h, b, f);
  }
  std::int16_t SendGetPacket(std::int32_t h, std::uint8_t* p, std::int32_t n, std::int32_t l,
                             std::int32_t r) override {
    if (beforePacket) beforePacket(p);
    return real_.SendGetPacket(h, p, n, l, r);
  }
  std::int16_t ReadPIC(std::int32_t h, BootRecord& r, std::uint8_t* d) override {
    return real_.ReadPIC(h, r, d);
  }
  std::int16_t WritePIC(std::int32_t h, BootRecord& r, std::uint8_t* d) override {
    if (beforeWrite) beforeWrite(r, d);
    return real_.WritePIC(h, r, d);
  }

 private:
  Bootloader& real_;
};

// An application at 0x0200 (GOTO at the reset vector), code and a table that
// spans rows, configuration bytes that the run must not take from the file.
std::string Firmware() {
  std::string hex = Data(0x0200, {0x10, 0xEF, 0x08, 0xF0});
  // Each row starts with the low byte of its address divided by 16 and, as the expected image
  // below shows, counts up from there: the row at 0x1040 holds 04, 05, 06 and so on.
  for (std::uint16_t at = 0x1000; at < 0x1100; at += 16)
    hex += Data(at, Bytes(16, static_cast<std::uint8_t>(at >> 4)));
  // The 40 bytes run from 0x2004 to 0x202B and so touch three 16-byte rows, two of them in part.
  // The Upper record shifts the addresses after it, so the configuration bytes must come last.
  hex += Data(0x2004, Bytes(40, 0x80)) + Upper(0x30) + Data(0, {0x24, 0x0E}) + End();
  return hex;
}

class DeviceRunTest : public ::testing::Test {
 protected:
  // The meter is registered with an application already in its memory before the service starts,
  // so a run finds it in its firmware.
  DeviceRunTest() : service_(Options(dir_.path())), library_(DORVANE_OUT_DIR), boot_(library_) {
    service_.addDevice(sim::DeviceSpec{kMeter, 13, {1, 6, 4}, 23}, sim::Memory::withApplication());
    service_.start();
    folder_.Write("app.hex", Firmware());
  }

  // The ID goes in as signed decimal because the parser takes no hexadecimal. Further options
  // follow the path and must bring their own leading semicolon.
  std::string CommandLine(const std::string& options) const {
    return "LANGUE=English ;device=dorvane;try_both;USBID=" +
           std::to_string(static_cast<std::int32_t>(kMeter)) +
           ";prg=" + (folder_.Path() / "app.hex").string() + options;
  }

  // fwloader's batch run: its exit status, and its messages in `messages`.
  int Batch(std::string& messages) {
    std::ostringstream out;
    const int status = RunBatch(CommandLine(";batch"), folder_.Path(), boot_, clock_, out);
    messages = out.str();
    return status;
  }

  // Leaves the bootloader for the firmware, as a sound device after a reset.
  void BackToFirmware() {
    // ASSERT checks leave just this function, so a caller goes on after a failure here. The hooks
    // and faults go first, or the last case's failure would carry over into the next.
    boot_.beforeOpen = nullptr;
    boot_.beforeWrite = nullptr;
    boot_.beforePacket = nullptr;
    service_.clearFaults(kMeter);
    service_.setSilent(kMeter, false);
    service_.plug(kMeter);
    ASSERT_TRUE(WaitFor(DeviceState::Bootloader));
    const std::int32_t h = library_.OpenPIC(static_cast<std::int32_t>(kMeter), 0, kOpenBootloader);
    // An erase cut short may have taken the application: its first row again.
    std::uint8_t erase[256] = {3, 1, 0x00, 0x02, 0x00};
    ASSERT_GE(library_.SendGetPacket(h, erase, 5, 255, 1), 0);
    std::uint8_t row[16] = {0x10, 0xEF, 0x08, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    BootRecord record;
    record.Command = 2;
    record.Length = 16;
    record.Address = 0x0200;
    record.BlockSize = 16;
    record.BytesPerAddr = 1;
    ASSERT_GE(library_.WritePIC(h, record, row), 0);
    std::uint8_t reset[5] = {0xFF, 0, 0, 0, 0};
    // The result is not looked at: whether the reset worked shows in the wait for the firmware
    // below.
    library_.SendRawData(h, reset, 5);
    library_.ClosePIC(h);
    ASSERT_TRUE(WaitFor(DeviceState::Firmware));
  }

  Outcome Run(const std::string& options = "") {
    const std::string commandLine = CommandLine(options);
    // The interactive counterpart of Batch: messages go to prompter_ instead of a stream, and the
    // outcome is returned instead of an exit status.
    auto settings = Startup(commandLine, folder_.Path(), prompter_);
    EXPECT_TRUE(settings);
    // EXPECT_TRUE does not stop the function, so this return keeps the empty optional from being
    // dereferenced.
    if (!settings) return Outcome::Failed;
    std::ostringstream trace;
    RecordingView view;
    return RunSequence({*settings, boot_, prompter_, clock_, view}, trace).outcome;
  }

  bool WaitFor(DeviceState wanted) {
    // Polls up to 2000 times with 1 ms between, so a state that is not reached costs at least two
    // seconds before the result is false.
    for (int i = 0; i < 2000 && service_.state(kMeter) != wanted; ++i) std::this_thread::sleep_for(1ms);
    return service_.state(kMeter) == wanted;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : prompter_.shown) texts.push_back(m.text);
    return texts;
  }

  // Packets written to the bootloader, as the trace's hex texts.
  std::vector<std::string> BootWrites(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : service_.trace()) {
      const auto at = line.find(" boot W ");
      if (at == std::string::npos) continue;
      // The marker " boot W " is 8 characters long, so the text kept starts at the command byte. A
      // prefix of "05 " then picks one command, and an empty prefix picks every packet.
      const std::string bytes = line.substr(at + 8);
      if (bytes.rfind(prefix, 0) == 0) found.push_back(bytes);
    }
    return found;
  }

  // Static because the constructor calls it while the members are still being built. keepTrace is
  // needed by BootWrites, and the pause of 50 ms in the tests is chosen longer than this restart
  // delay.
  static sim::ServiceOptions Options(const std::filesystem::path& dir) {
    sim::ServiceOptions options;
    options.directory = dir;
    options.timeLimit = 30ms;
    options.restartDelay = 20ms;
    options.keepTrace = true;
    return options;
  }

  // Open to the cases' arrangements.
 public:
  // Members are built in the order written here: the directory must exist before service_ takes
  // its path.
  ardv::testing::ScratchDeviceDir dir_;
  // A lock folder of its own: the simulated meters of tests running beside
  // this one carry the same unique ids.
  platform::fakes::ScratchFolder runtime_{"dorvane-runtime"};
  // Set before library_ is loaded and restored after it is gone, since members are destroyed in
  // reverse order.
  platform::fakes::ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.path().string()};
  sim::Service service_;
  ProgrammerFolder folder_;
  LoadedBootloader library_;
  Interposed boot_;
  platform::fakes::ScriptedPrompter prompter_;
  SteppingClock clock_;
};

TEST_F(DeviceRunTest, TheMainProgramsRunProgramsTheImageAndStartsTheFirmware) {
  EXPECT_EQ(Run(), Outcome::Completed);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Programming complete."});
  ASSERT_TRUE(WaitFor(DeviceState::Firmware));
  const sim::Memory memory = service_.memory(kMeter);
  // Exactly the file's program image, the top row marked, the boot block untouched.
  std::vector<std::uint8_t> expected(sim::Memory::kFlashSize, 0xFF);
  // Just the first 0x200 bytes come from the factory memory. What the earlier application held
  // above them must be gone, so the rest starts as erased 0xFF.
  const sim::Memory factory = sim::Memory::withApplication();
  std::copy(factory.flash.begin(), factory.flash.begin() + 0x200, expected.begin());
  for (auto [at, bytes] :
       {std::pair<std::size_t, std::vector<std::uint8_t>>{0x0200, {0x10, 0xEF, 0x08, 0xF0}},
        {0x2004, Bytes(40, 0x80)}})
    std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
  // For 0x1045 the row part is 0x1040 >> 4 = 0x104, cut to 04, plus the offset 5, giving 09.
  for (std::size_t at = 0x1000; at < 0x1100; ++at)
    expected[at] = static_cast<std::uint8_t>((at & ~0xFu) >> 4) + (at & 0xF);
  // The end marker fills the flash from 0x7FF0 up with 0x55, although the file has no data there.
  std::fill(expected.begin() + 0x7FF0, expected.end(), 0x55);
  EXPECT_TRUE(memory.flash == expected);
  // Names just the first differing address, where printing two whole flash images would bury it.
  for (std::size_t at = 0; at < expected.size(); ++at)
    if (memory.flash[at] != expected[at]) {
      ADD_FAILURE() << "first difference at 0x" << std::hex << at;
      break;
    }
  // These values differ from the 24 0E in the file, which shows that its configuration bytes were
  // passed over.
  EXPECT_EQ(memory.config[2], 0x19);
  EXPECT_EQ(memory.config[3], 0x0F);
  // The run-mode byte 0x00 at 0x00FF, then at 0x7FFF.
  EXPECT_EQ(BootWrites("05 "), (std::vector<std::string>{"05 01 FF 00 00 00", "05 01 FF 7F 00 00"}));
  EXPECT_EQ(memory.eeprom[0xFF], 0x00);
  // One packet per 64-byte block from 0x0200 up to 0x8000: 0x7E00 is 32256 bytes, and 32256 / 64 =
  // 504. The boot block below is not erased.
  EXPECT_EQ(BootWrites("03 ").size(), 504u);
}

TEST_F(DeviceRunTest, FailuresLeaveTheDeviceInItsBootloader) {
  struct Case {
    const char* name;
    std::function<void(DeviceRunTest&)> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"silent bootloader",
       [](DeviceRunTest& t) {
         // Silence starts just as the bootloader is opened, so the earlier part of the run, with
         // the firmware, still gets its answers.
         t.boot_.beforeOpen = [&t](std::int32_t mode) {
           if (mode == kOpenBootloader) t.service_.setSilent(kMeter, true);
         };
       },
       "Communication error"},
      {"refused write",
       [](DeviceRunTest& t) {
         t.boot_.beforeWrite = [&t](BootRecord& r, std::uint8_t*) {
           if (r.Command == 2 && r.Address == 0x1040) t.service_.refuseWrites(kMeter, 1);
         };
       },
       "Write error!"},
      {"write that does not land as sent",
       [](DeviceRunTest& t) {
         t.boot_.beforeWrite = [](BootRecord& r, std::uint8_t* data) {
           // Byte 3 of this row is 08 + 3 = 0B. Clearing its lowest bit sends 0A, which the meter
           // accepts, so the fault comes to light when 0x1083 is read back.
           if (r.Command == 2 && r.Address == 0x1080) data[3] &= 0xFE;
         };
       },
       "Verify error at 0x001083: written 0B, read back 0A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    prompter_.shown.clear();
    EXPECT_EQ(Run(), Outcome::Failed);
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(BootWrites("05 ").empty()) << "run-mode byte written";
    // Longer than the 20 ms restart delay, so a meter that had been reset by mistake would have
    // left its bootloader by now.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(service_.state(kMeter), DeviceState::Bootloader);
    // Back to the firmware for the next case.
    boot_.beforeOpen = nullptr;
    boot_.beforeWrite = nullptr;
    service_.setSilent(kMeter, false);
    // Uses library_ directly, past the hooks. No case here cuts an erase short, so a reset is
    // enough and the application row need not be written again.
    const std::int32_t h = library_.OpenPIC(static_cast<std::int32_t>(kMeter), 0, kOpenBootloader);
    std::uint8_t reset[5] = {0xFF, 0, 0, 0, 0};
    library_.SendRawData(h, reset, 5);
    library_.ClosePIC(h);
    ASSERT_TRUE(WaitFor(DeviceState::Firmware));
  }
}

// Unplugged in the middle of programming and plugged back, the meter sits in
// its bootloader; a second run finds it there and programs it.
TEST_F(DeviceRunTest, AMeterLeftInItsBootloaderIsProgrammedByTheNextRun) {
  boot_.beforeWrite = [this](BootRecord& r, std::uint8_t*) {
    // Armed just before the row at 0x1040 goes out, so the first run stops with the image half
    // written.
    if (r.Command == 2 && r.Address == 0x1040) service_.setFault(kMeter, {sim::FaultKind::UnplugAfter, 0});
  };
  std::string messages;
  ASSERT_EQ(Batch(messages), kExitInBootloader);
  boot_.beforeWrite = nullptr;
  service_.plug(kMeter);
  ASSERT_TRUE(WaitFor(DeviceState::Bootloader));
  const auto bootloadCommands = [this] {
    int n = 0;
    // Each matching line adds 1, as the comparison converts to a number.
    for (const auto& line : service_.trace()) n += line.find(" dev W 17 A5 5A") != std::string::npos;
    return n;
  };
  // The trace still holds the command of the first run, so the second run is judged by the
  // difference.
  const int sentBefore = bootloadCommands();

  EXPECT_EQ(Batch(messages), kExitCompleted) << messages;
  EXPECT_NE(messages.find("Device already in boot loader"), std::string::npos) << messages;
  EXPECT_EQ(bootloadCommands(), sentBefore) << "a bootload command was sent";
  ASSERT_TRUE(WaitFor(DeviceState::Firmware));
  const auto memory = service_.memory(kMeter);
  EXPECT_EQ(memory.flash[0x1045], 0x04 + 5) << "the row the first run was cut at";
  EXPECT_EQ(memory.eeprom[0xFF], 0x00);
}

TEST_F(DeviceRunTest, ALostAnswerToAConfigurationWriteIsRetriedOnAFreshConnection) {
  // Shortens the wait for the lost answer. The checks below are all EXPECT, so a failing one still
  // reaches the unsetenv at the end.
  setenv("ARDV_IO_TIMEOUT_MS", "300", 1);
  bool lost = false;
  boot_.beforePacket = [&](const std::uint8_t* p) {
    // The hook may see further configuration writes, so lost lets the fault be armed for the first
    // one and no other.
    if (p[0] == 7 && !lost) service_.setFault(kMeter, {sim::FaultKind::Hang, 0, -1, 1});
    lost = lost || p[0] == 7;
  };
  int bootloaderOpens = 0;
  // Counts the opens made by the programmer. A reconnect inside the library does not pass through
  // boot_ and is not counted.
  boot_.beforeOpen = [&](std::int32_t mode) { bootloaderOpens += mode == kOpenBootloader; };
  EXPECT_EQ(Run(), Outcome::Completed);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Programming complete."});
  // The address is low byte first, so 02 00 30 is 0x300002, the byte checked as config[2] below.
  // Two equal packets are the lost one and its repeat.
  EXPECT_EQ(BootWrites("07 01 02 00 30").size(), 2u) << "sent again once";
  EXPECT_EQ(bootloaderOpens, 1) << "the library's own retry got through, without the programmer reconnecting";
  EXPECT_EQ(service_.memory(kMeter).config[2], 0x19);
  unsetenv("ARDV_IO_TIMEOUT_MS");
}

// The device fails at one point of the run: each case ends with its message,
// a non-zero exit status, no "Programming complete.", nothing sent to the
// device after the failure but the library's retries of the failing packet,
// and the device left in its bootloader.
TEST_F(DeviceRunTest, EveryFailureOfTheDeviceEndsTheBatchRunNonZero) {
  setenv("ARDV_IO_TIMEOUT_MS", "300", 1);  // a hanging device costs this much per attempt
  // Builds a case's arrange function in two stages: arrange installs the hook before the run, and
  // the hook triggers the fault when the packet for this address comes by. Captured by value,
  // since the returned functions outlive these parameters.
  const auto atErase = [](std::uint32_t address, std::function<void(DeviceRunTest&)> fault) {
    return [address, fault](DeviceRunTest& t) {
      t.boot_.beforePacket = [&t, address, fault](const std::uint8_t* p) {
        // Bytes 2 to 4 are the address, low byte first: 00 10 00 gives 0x1000. The shifts bind
        // tighter than the ors.
        if (p[0] == 3 && (p[2] | p[3] << 8 | p[4] << 16) == static_cast<int>(address)) fault(t);
      };
    };
  };
  // The same two stages for WritePIC, where the command tells the targets apart: 2 for flash rows,
  // 5 for the run-mode byte.
  const auto atWrite = [](std::uint8_t command, std::uint32_t address,
                          std::function<void(DeviceRunTest&)> fault) {
    return [command, address, fault](DeviceRunTest& t) {
      t.boot_.beforeWrite = [&t, command, address, fault](BootRecord& r, std::uint8_t*) {
        if (r.Command == command && r.Address == address) fault(t);
      };
    };
  };
  const auto setFault = [](sim::FaultKind kind) {
    return [kind](DeviceRunTest& t) { t.service_.setFault(kMeter, {kind, 0}); };
  };
  const auto refuseOne = [](DeviceRunTest& t) { t.service_.refuseWrites(kMeter, 1); };
  struct Case {
    const char* name;
    std::function<void(DeviceRunTest&)> arrange;
    std::string message;
    const char* lastPacket;  // the trace's last bootloader frame, "" when not looked at
  };
  const Case cases[] = {
      {"unplugged during the erase", atErase(0x1000, setFault(sim::FaultKind::UnplugAfter)),
       "Erreur effacement", "03 01 00 10 00"},
      {"silent during the erase", atErase(0x1000, setFault(sim::FaultKind::SilentAfter)), "Erreur effacement",
       "03 01 00 10 00"},
      {"garbled answers during the erase", atErase(0x1000, setFault(sim::FaultKind::Garbled)),
       "Erreur effacement", "03 01 00 10 00"},
      {"unplugged during programming", atWrite(2, 0x1040, setFault(sim::FaultKind::UnplugAfter)),
       "Write error!", ""},
      {"silent during programming", atWrite(2, 0x1040, setFault(sim::FaultKind::SilentAfter)), "Write error!",
       ""},
      {"hanging during programming", atWrite(2, 0x1040, setFault(sim::FaultKind::Hang)), "Write error!", ""},
      {"a row refused", atWrite(2, 0x1040, refuseOne), "Write error!", ""},
      {"the end marker refused", atWrite(2, 0x7FF0, refuseOne),
       "Error writing the end marker at 0x007FF0, code -4", ""},
      {"the run-mode byte refused", atWrite(5, 0x00FF, refuseOne),
       "Error writing the run-mode byte at 0x00FF, code -4", "05 01 FF 00 00 00"},
      {"no application in the file",
       [](DeviceRunTest& t) {
         // Replaces the file for this case. The run still gets as far as the run-mode byte at
         // 0x7FFF, but the last packet carries FF there instead of the 00 of a good run.
         t.folder_.Write("app.hex", Data(0x0200, {0x12, 0x34}) + End());
       },
       "FLASH empty or corrupt", "05 01 FF 7F 00 FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before arrange, so that a case can put its own file in place of the standard one.
    folder_.Write("app.hex", Firmware());
    c.arrange(*this);
    std::string messages;
    // The trace grows over all cases, so the count before the run is needed to tell this run's
    // writes from earlier ones.
    const std::size_t runModeWrites = BootWrites("05 ").size();
    EXPECT_EQ(Batch(messages), kExitInBootloader);
    // The line end makes the match reach the end of the message, so a code of -4 is not found in a
    // longer number.
    EXPECT_NE(messages.find(c.message + "\n"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("Programming complete."), std::string::npos) << messages;
    const auto packets = BootWrites("");
    ASSERT_FALSE(packets.empty());
    if (*c.lastPacket != '\0') {
      EXPECT_EQ(packets.back(), c.lastPacket);
    }
    // Two kinds of case are left out because their run writes the byte by design: the one where
    // that write is refused and the one with no application.
    if (c.message.find("run-mode") == std::string::npos && c.message != "FLASH empty or corrupt") {
      EXPECT_EQ(BootWrites("05 ").size(), runModeWrites) << "the run-mode byte was written after the failure";
    }
    std::this_thread::sleep_for(50ms);
    // Compared with Firmware instead of Bootloader, because some cases leave the meter unplugged.
    EXPECT_NE(service_.state(kMeter), DeviceState::Firmware) << "the device left its bootloader";
    // The next run must start from a meter in its firmware, with no fault, hook or half-erased
    // application left over.
    BackToFirmware();
  }
  unsetenv("ARDV_IO_TIMEOUT_MS");
}

}  // namespace
}  // namespace programmer
