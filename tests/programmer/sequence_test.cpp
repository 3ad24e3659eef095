// The programming sequence against a simulated chip: every option, every
// failure's message, the retries and the read-back.
#include <gtest/gtest.h>

#include <sstream>

#include "fake_chip.h"
#include "hex_records.h"
#include "platform/testing/scripted_prompter.h"
#include "platform/testing/test_clock.h"
#include "programmer/core/picboot_library.h"
#include "programmer/core/sequence.h"
#include "programmer/core/startup.h"
#include "test_support.h"

namespace programmer {
namespace {

using namespace programmer::testing;
using platform::Icon;
using platform::fakes::ScriptedPrompter;
using platform::fakes::TestClock;

// An application: a GOTO at the reset vector 0x0200 (0xEF at 0x0201) and code.
std::string Application() {
  return Data(0x0200, {0x10, 0xEF, 0x00, 0xF0}) + Data(0x0210, Bytes(32, 0x40)) + Upper(0x0030) +
         Data(0x0000, {0x24, 0x0E}) + Upper(0x00F0) + Data(0x0000, {1, 2, 3}) + End();
}

class SequenceTest : public ::testing::Test {
 protected:
  SequenceTest() {
    folder.Write("app.hex", Application());
    clock.setWallTime(1'000'000'000);
  }

  Outcome Run(const std::string& commandLine) {
    auto parsed = Startup(commandLine, folder.Path(), prompter);
    EXPECT_TRUE(parsed) << commandLine;
    if (!parsed) return Outcome::Failed;
    settings = *parsed;
    const SequenceResult result = RunSequence({settings, chip, prompter, clock, view}, trace);
    reached = result.reached;
    return result.outcome;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : prompter.shown) texts.push_back(m.text);
    return texts;
  }
  std::vector<std::string> LogFrom(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const auto& line : chip.log)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  std::string HexPath() const { return (folder.Path() / "app.hex").string(); }

  ProgrammerFolder folder;
  FakeChip chip;
  ScriptedPrompter prompter;
  TestClock clock;
  RecordingView view;
  std::ostringstream trace;
  Settings settings;
  Stage reached = Stage::NothingSent;  // the last run's
};

TEST_F(SequenceTest, TheMainProgramsRun) {
  const auto outcome = Run("LANGUE=English ;device=dorvane;try_both;USBID=305419896;prg=" + HexPath());
  EXPECT_EQ(outcome, Outcome::Completed);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Programming complete."});
  EXPECT_EQ(prompter.shown[0].icon, Icon::Information);
  EXPECT_EQ(view.statuses,
            (std::vector<std::string>{"Chargement du fichier en cours ...", "Starting boot loader ...",
                                      "Waiting on connection ...", "Programming CONFIG bits ...",
                                      "Erasing FLASH ...", "Programming ...", "Verifying ...",
                                      "Leaving boot loader"}));
  // Bootload command: code 23, the guard bytes, zeros to CMDLEN 9.
  ASSERT_EQ(chip.rawSent.size(), 1u);
  EXPECT_EQ(chip.rawSent[0], (std::vector<std::uint8_t>{23, 0xA5, 0x5A, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(chip.log.at(0), "open 250");
  EXPECT_EQ(chip.log.at(1), "raw");
  EXPECT_EQ(chip.log.at(2), "close");
  EXPECT_EQ(chip.log.at(3), "open 150");
  EXPECT_EQ(chip.openedIds.at(0), 305419896);
  EXPECT_GE(clock.wallTime() - 1'000'000'000, 2);
  EXPECT_EQ(LogFrom("config"), (std::vector<std::string>{"config 300002=19", "config 300003=0F"}));
  EXPECT_EQ(chip.erases.size(), 504u);
  EXPECT_EQ(chip.erases.front(), 0x0200u);
  EXPECT_EQ(chip.erases.back(), 0x7FC0u);
  EXPECT_EQ(chip.eraseRetries, 5);
  // The image, the top-row marker, then the run-mode byte at 0x00FF and 0x7FFF.
  EXPECT_EQ(LogFrom("write"),
            (std::vector<std::string>{"write 000200", "write 000210", "write 000220", "write 007FF0"}));
  EXPECT_EQ(chip.flash[0x0201], 0xEF);
  EXPECT_EQ(chip.flash[0x022F], 0x40 + 31);
  EXPECT_EQ(chip.flash[0x0230], 0xFF);
  EXPECT_EQ(chip.flash[0x7FFF], 0x55);
  EXPECT_EQ(LogFrom("eeprom"), (std::vector<std::string>{"eeprom 00FF=00", "eeprom 7FFF=00"}));
  EXPECT_EQ(chip.log.back(), "close");
  EXPECT_EQ(chip.records.at(0).Command, 2);
  EXPECT_EQ(chip.records.at(0).BlockSize, 16);
  EXPECT_EQ(view.ranges.at(0), 0x7FFF - 0x0200);
  EXPECT_EQ(view.ranges.at(1), 3);
  EXPECT_TRUE(view.progressVisible);
  // The three configuration reads and the application check.
  EXPECT_EQ(chip.reads, (std::vector<std::uint32_t>{0x300002, 0x300003, 0x300006, 0x0201}));
}

// A device left in its bootloader by a programming cut short: its firmware
// side cannot be opened, its bootloader side can.
TEST_F(SequenceTest, ADeviceAlreadyInItsBootloaderIsProgrammedWithoutTheBootloadCommand) {
  chip.openResults = {0};
  const auto outcome = Run("LANGUE=English ;device=dorvane;try_both;USBID=305419896;prg=" + HexPath());
  EXPECT_EQ(outcome, Outcome::Completed);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Programming complete."});
  EXPECT_TRUE(chip.rawSent.empty());
  EXPECT_EQ(view.statuses,
            (std::vector<std::string>{"Chargement du fichier en cours ...", "Starting boot loader ...",
                                      "Device already in boot loader", "Waiting on connection ...",
                                      "Programming CONFIG bits ...", "Erasing FLASH ...", "Programming ...",
                                      "Verifying ...", "Leaving boot loader"}));
  EXPECT_EQ((std::vector<std::string>{chip.log.begin(), chip.log.begin() + 4}),
            (std::vector<std::string>{"open 250", "open 150", "close", "open 150"}));
  EXPECT_EQ(chip.openedIds[1], 305419896) << "the bootloader of the same meter";
  EXPECT_EQ(clock.wallTime(), 1'000'000'000) << "no wait for a restart";
  EXPECT_EQ(chip.eeprom[0xFF], 0x00);
  EXPECT_TRUE(chip.openHandles.empty());
}

TEST_F(SequenceTest, KRecUsesTheOldAddressFirstAndNoTopRowMarker) {
  EXPECT_EQ(Run("device=k-rec;usbid=1;prg=" + HexPath()), Outcome::Completed);
  EXPECT_EQ(chip.rawSent.at(0).size(), 8u);
  EXPECT_EQ(LogFrom("config"),
            (std::vector<std::string>{"config 300002=1F", "config 300003=0F", "config 300005=83"}));
  EXPECT_EQ(LogFrom("write 007FF0"), std::vector<std::string>{});
  EXPECT_EQ(LogFrom("eeprom"), (std::vector<std::string>{"eeprom 7FFF=00", "eeprom 00FF=00"}));
}

TEST_F(SequenceTest, OldModeAloneWritesOnlyTheOldAddress) {
  EXPECT_EQ(Run("device=dorvane;old_mode;usbid=1;prg=" + HexPath()), Outcome::Completed);
  EXPECT_EQ(LogFrom("eeprom"), std::vector<std::string>{"eeprom 7FFF=00"});
}

TEST_F(SequenceTest, NoProgWritesConfigurationOnlyAndRunModeByte55) {
  chip.flash[0x0201] = 0xEF;
  EXPECT_EQ(Run("device=dorvane;noprog;usbid=1"), Outcome::Completed);
  EXPECT_EQ(LogFrom("config").size(), 2u);
  EXPECT_TRUE(chip.erases.empty());
  EXPECT_EQ(LogFrom("write"), std::vector<std::string>{});
  EXPECT_EQ(LogFrom("eeprom"), std::vector<std::string>{"eeprom 00FF=55"});
  EXPECT_EQ(Texts(), std::vector<std::string>{"Programming complete."});
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "PROGMEM.TXT"));
}

TEST_F(SequenceTest, IdOnlyShowsTheDeviceAndWritesTheRunModeByteStill) {
  chip.config[2] = 0x19;
  chip.config[3] = 0x0F;
  chip.config[6] = 0x85;
  chip.chipId = 0x1203;
  EXPECT_EQ(Run("idonly;usbid=1"), Outcome::Identified);
  EXPECT_TRUE(LogFrom("config").empty());
  EXPECT_TRUE(chip.erases.empty());
  EXPECT_EQ(LogFrom("eeprom"), std::vector<std::string>{"eeprom 00FF=FF"});
  EXPECT_EQ(Texts(), std::vector<std::string>{"Device = PIC18F4550 (Code = 90) REV 3\rCONFIG bits: \r\n"
                                              "   0x300002 - 19\r\n   0x300003 - F\r\n   0x300006 - 85"});
  EXPECT_EQ(prompter.shown[0].icon, Icon::None);
}

TEST_F(SequenceTest, IdOnlyShowsAFailedReadAsItsCode) {
  chip.failNext[6] = 1;
  chip.flash[0x0201] = 0xEF;
  EXPECT_EQ(Run("idonly;usbid=1"), Outcome::Identified);
  EXPECT_NE(Texts().at(0).find("   0x300002 - FFFB\r\n"), std::string::npos) << Texts().at(0);
  EXPECT_EQ(LogFrom("eeprom"), std::vector<std::string>{"eeprom 00FF=55"});
}

TEST_F(SequenceTest, NoApplicationAfterProgrammingFailsAndKeepsTheDeviceInItsBootloader) {
  folder.Write("app.hex", Data(0x0200, {0x12, 0x34}) + End());
  EXPECT_EQ(Run("device=dorvane;usbid=1;prg=" + HexPath()), Outcome::Failed);
  EXPECT_EQ(view.statuses.back(), "FLASH empty or corrupt");
  EXPECT_EQ(LogFrom("write 007FF0"), std::vector<std::string>{});
  EXPECT_EQ(LogFrom("eeprom"), std::vector<std::string>{"eeprom 00FF=FF"})
      << "the bootloader keeps the device";
  EXPECT_EQ(Texts(), std::vector<std::string>{"FLASH empty or corrupt"});
  EXPECT_EQ(prompter.shown[0].icon, Icon::Critical);
  EXPECT_EQ(chip.log.back(), "close");
}

TEST_F(SequenceTest, NoProgOnAnEmptyFlashFailsToo) {
  EXPECT_EQ(Run("device=dorvane;noprog;usbid=1"), Outcome::Failed);
  EXPECT_EQ(Texts(), std::vector<std::string>{"FLASH empty or corrupt"});
  EXPECT_EQ(LogFrom("eeprom"), std::vector<std::string>{"eeprom 00FF=FF"});
}

TEST_F(SequenceTest, TopRowDataThatTheMarkerWouldChangeAreRefusedBeforeErasing) {
  struct Case {
    const char* name;
    std::string topRow;  // records in the row 0x7FF0
    const char* options;
    Outcome outcome;
  };
  const Case cases[] = {
      {"data in the top row", Data(0x7FF8, {0x12, 0x34}), "", Outcome::Failed},
      {"the marker's own bytes", Data(0x7FF0, std::vector<std::uint8_t>(16, 0x55)), "", Outcome::Completed},
      {"erased bytes", Data(0x7FF0, std::vector<std::uint8_t>(4, 0xFF)), "", Outcome::Completed},
      {"no marker with old_mode", Data(0x7FF8, {0x12, 0x34}), ";old_mode", Outcome::Completed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chip = FakeChip();
    prompter = ScriptedPrompter();
    folder.Write("app.hex", Data(0x0200, {0x10, 0xEF, 0x00, 0xF0}) + c.topRow + End());
    EXPECT_EQ(Run("device=dorvane;usbid=1;prg=" + HexPath() + c.options), c.outcome);
    if (c.outcome == Outcome::Failed) {
      EXPECT_EQ(Texts(),
                std::vector<std::string>{"Error loading file: " + ToUpper(HexPath()) +
                                         " (it holds data at 0x007FF8, in the top row, which the end "
                                         "marker fills with 55)"});
      EXPECT_TRUE(chip.erases.empty());
      EXPECT_TRUE(LogFrom("eeprom").empty());
    } else {
      EXPECT_EQ(Texts(), std::vector<std::string>{"Programming complete."});
    }
  }
  EXPECT_EQ(chip.flash[0x7FF8], 0x12) << "old_mode keeps the file's top row";
}

TEST_F(SequenceTest, ConfigurationWriteFailingTwiceReconnectsTwiceWithoutMessage) {
  chip.failNext[7] = 2;
  EXPECT_EQ(Run("device=dorvane;usbid=1;prg=" + HexPath()), Outcome::Completed);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Programming complete."});
  EXPECT_EQ(chip.Count("open 150"), 3);
  EXPECT_EQ(LogFrom("config").size(), 2u);
  EXPECT_GE(clock.wallTime() - 1'000'000'000, 2 + 2 + 2);
}

TEST_F(SequenceTest, Failures) {
  struct Case {
    const char* name;
    std::function<void(FakeChip&, ProgrammerFolder&)> arrange;
    std::string commandLine;
    std::string message;
    Icon icon;
    bool erased;
    Stage reached;  // what the exit status tells the caller
  };
  const std::string prg = ";prg=" + HexPath();
  const Case cases[] = {
      {"neither the firmware nor the bootloader opens",
       [](FakeChip& c, ProgrammerFolder&) {
         c.openResults = {0, -1};
       },
       "device=dorvane;usbid=1" + prg, "Cannot connect. Please check the USB cable", Icon::Critical, false,
       Stage::NothingSent},
      {"no bootloader connection",
       [](FakeChip& c, ProgrammerFolder&) {
         c.openResults = {1, -1};
       },
       "device=dorvane;usbid=1" + prg, "USB connection impossible", Icon::Critical, false,
       Stage::NothingSent},
      {"identifier unreadable",
       [](FakeChip& c, ProgrammerFolder&) {
         c.openResults = {1, 0};
       },
       "device=dorvane;usbid=1" + prg, "Communication error", Icon::Critical, false, Stage::NothingSent},
      {"chip missing from the device list", [](FakeChip& c, ProgrammerFolder&) { c.chipId = 0x0A45; },
       "device=dorvane;usbid=1" + prg, "Device code 52 Rev 5 not defined", Icon::Warning, false,
       Stage::InBootloader},
      {"chip not on the device's target", [](FakeChip& c, ProgrammerFolder&) { c.chipId = 146 * 32; },
       "device=dorvane;usbid=1" + prg, "PIC18F4550:PIC18F2550 not defined for this hardware", Icon::None,
       false, Stage::InBootloader},
      {"HEX file unreadable", nullptr, "device=dorvane;usbid=1;prg=" + HexPath() + ".missing",
       "Error loading file: " + ToUpper(HexPath()) + ".MISSING", Icon::Critical, false, Stage::InBootloader},
      {"no program rows",
       [](FakeChip&, ProgrammerFolder& f) { f.Write("app.hex", Upper(0x30) + Data(0, {1}) + End()); },
       "device=dorvane;usbid=1" + prg, "Error loading file: " + ToUpper(HexPath()), Icon::Critical, false,
       Stage::InBootloader},
      {"configuration byte refused", [](FakeChip& c, ProgrammerFolder&) { c.failNext[7] = 4; },
       "device=dorvane;usbid=1" + prg, "Error programming CONFIG bits, code 0/0", Icon::Critical, false,
       Stage::InBootloader},
      {"erase refused", [](FakeChip& c, ProgrammerFolder&) { c.failNext[3] = 1; },
       "device=dorvane;usbid=1" + prg, "Erreur effacement", Icon::Critical, false, Stage::Erased},
      {"write refused", [](FakeChip& c, ProgrammerFolder&) { c.refuseWrites = 1; },
       "device=dorvane;usbid=1" + prg, "Write error!", Icon::Critical, true, Stage::Erased},
      {"read-back differs", [](FakeChip& c, ProgrammerFolder&) { c.corruptAt = 0x0213; },
       "device=dorvane;usbid=1" + prg, "Verify error at 0x000213: written 43, read back 42", Icon::Critical,
       true, Stage::Erased},
      {"end marker refused", [](FakeChip& c, ProgrammerFolder&) { c.refuseWriteAt = {0x7FF0}; },
       "device=dorvane;usbid=1" + prg, "Error writing the end marker at 0x007FF0, code -3", Icon::Critical,
       true, Stage::Erased},
      {"run-mode byte refused", [](FakeChip& c, ProgrammerFolder&) { c.refuseWriteAt = {0x00FF}; },
       "device=dorvane;usbid=1" + prg, "Error writing the run-mode byte at 0x00FF, code -3", Icon::Critical,
       true, Stage::Erased},
      {"second run-mode byte refused", [](FakeChip& c, ProgrammerFolder&) { c.refuseWriteAt = {0x7FFF}; },
       "device=dorvane;try_both;usbid=1" + prg, "Error writing the run-mode byte at 0x7FFF, code -3",
       Icon::Critical, true, Stage::Erased},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chip = FakeChip();
    prompter = ScriptedPrompter();
    folder.Write("app.hex", Application());
    if (c.arrange) c.arrange(chip, folder);
    const auto outcome = Run(c.commandLine);
    ASSERT_EQ(prompter.shown.size(), 1u) << c.name;
    EXPECT_EQ(prompter.shown[0].text, c.message) << c.name;
    EXPECT_EQ(prompter.shown[0].icon, c.icon) << c.name;
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_EQ(!chip.erases.empty(), c.erased);
    EXPECT_EQ(reached, c.reached);
    if (c.message.find("run-mode") == std::string::npos) {
      EXPECT_TRUE(LogFrom("eeprom").empty()) << "run-mode byte written";
    }
    EXPECT_TRUE(chip.openHandles.empty()) << "a connection left open";
  }
}

TEST_F(SequenceTest, TheRangeCheckSaysWhichRowItRefusesAndWhyBeforeErasing) {
  struct Case {
    const char* name;
    std::string hex;
    std::string why;
  };
  const Case cases[] = {
      {"a row in the boot block", Data(0x0000, {0xEF, 0x00}) + Application(),
       "it holds a row at 0x000000, below the program range 0x000200 to 0x007FFF of the PIC18F4550"},
      {"a row above the range", Upper(1) + Data(0x0000, {1}) + Application(),
       "it holds a row at 0x010000, beyond the program range 0x000200 to 0x007FFF of the PIC18F4550"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chip = FakeChip();
    prompter = ScriptedPrompter();
    folder.Write("app.hex", c.hex);
    EXPECT_EQ(Run("device=dorvane;usbid=1;prg=" + HexPath()), Outcome::Failed);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Error loading file: " + ToUpper(HexPath()) + " (" + c.why + ")"});
    EXPECT_TRUE(chip.erases.empty());
    EXPECT_TRUE(LogFrom("eeprom").empty());
  }
}

TEST_F(SequenceTest, KMotorNamesTheFailingWriteByStep) {
  struct Case {
    std::uint32_t failingAddress;
    std::string message;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {0x300002, "Error programming CONFIG bits, code -5/1", {}},
      {0x300003, "Error programming CONFIG bits, code -5/2", {"config 300002=1F"}},
  };
  for (const Case& c : cases) {
    chip = FakeChip();
    prompter = ScriptedPrompter();
    chip.failConfigAt[c.failingAddress] = 4;
    EXPECT_EQ(Run("device=k-motor;usbid=1;prg=" + HexPath()), Outcome::Failed);
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(LogFrom("config"), c.written);
    EXPECT_TRUE(chip.erases.empty());
  }
}

TEST_F(SequenceTest, BytesPerAddressTwoHalvesTheDeviceAddress) {
  std::ofstream(folder.Path() / "fwloader.INI", std::ios::app)
      << "\r\n[WIDE]\r\nTARGET=PIC18F4550\r\nCMDLEN=9\r\nCMDVAL=23\r\n";
  std::string ini = folder.Read("fwloader.INI");
  const auto at = ini.find("[PIC18F4550]");
  ini.replace(ini.find("bytesperaddr=1", at), 14, "bytesperaddr=2");
  folder.Write("fwloader.INI", ini);
  folder.Write("app.hex", Data(0x0400, Bytes(16)) + End());
  Run("device=wide;usbid=1;prg=" + HexPath());
  ASSERT_FALSE(chip.records.empty());
  EXPECT_EQ(chip.records[0].Address, 0x0200u);
  EXPECT_EQ(chip.records[0].BytesPerAddr, 2);
}

TEST_F(SequenceTest, CancellingTheFileDialogTouchesNothing) {
  prompter.paths = {std::nullopt};
  EXPECT_EQ(Run("device=dorvane;usbid=1"), Outcome::Cancelled);
  ASSERT_EQ(prompter.dialogs.size(), 1u);
  EXPECT_EQ(prompter.dialogs[0].caption, "Open HEX File");
  EXPECT_EQ(prompter.dialogs[0].filter, "INHEX32 Files (*.HEX)|*.HEX|All Files (*.*)|*.*");
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_TRUE(chip.log.empty());
}

TEST_F(SequenceTest, TheChosenFileIsProgrammed) {
  prompter.paths = {HexPath()};
  EXPECT_EQ(Run("device=dorvane;usbid=1"), Outcome::Completed);
  EXPECT_EQ(settings.HexFile, HexPath());
  EXPECT_EQ(chip.flash[0x0201], 0xEF);
}

TEST_F(SequenceTest, AnUpperCasedPathStillFindsTheFileOnACaseSensitiveFileSystem) {
  ASSERT_NE(HexPath(), ToUpper(HexPath()));
  EXPECT_EQ(Run("device=dorvane;usbid=1;prg=" + HexPath()), Outcome::Completed);
}

TEST_F(SequenceTest, ARelativePathIsTakenInTheProgrammersFolder) {
  EXPECT_EQ(Run("device=dorvane;usbid=1;prg=app.hex"), Outcome::Completed);
}

TEST_F(SequenceTest, BootLoopEndsOnlyWhenTheDeviceCannotBeOpened) {
  chip.openResults = {1, 2, 3, 0};
  EXPECT_EQ(Run("device=dorvane;boot;usbid=1"), Outcome::Failed);
  EXPECT_EQ(chip.rawSent.size(), 3u);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot connect. Please check the USB cable"});
  EXPECT_EQ(reached, Stage::InBootloader) << "the firmware side went away after a bootload command";
  EXPECT_GE(clock.monotonic(), std::chrono::milliseconds(3 * 800));
  EXPECT_TRUE(LogFrom("open 150").empty());
}

TEST_F(SequenceTest, ClosingTheWindowBeforeErasingStopsTheSequenceAndClosesTheConnection) {
  view.closeAfterEvents = 4;  // in the wait for the bootloader
  EXPECT_EQ(Run("device=dorvane;usbid=1;prg=" + HexPath()), Outcome::Cancelled);
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_TRUE(chip.erases.empty());
  EXPECT_EQ(chip.log.back(), "close");
  EXPECT_TRUE(LogFrom("eeprom").empty());
}

TEST_F(SequenceTest, TheWindowCannotBeClosedWhileErasingOrProgramming) {
  view.closeAfterEvents = 400;  // somewhere in the erase, and at every event after
  EXPECT_EQ(Run("device=dorvane;usbid=1;prg=" + HexPath()), Outcome::Completed);
  EXPECT_TRUE(view.refusedClose);
  EXPECT_EQ(chip.erases.size(), 504u);
  EXPECT_EQ(LogFrom("write 007FF0").size(), 1u) << "the end marker is written before closing is allowed";
  EXPECT_TRUE(view.closable);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Programming complete."});
}

TEST_F(SequenceTest, RawTraceShowsEveryByteUntilTheWindowCloses) {
  chip.rawToRead = {{0x01, 0xAB}, {}, {0xFF}};
  view.closeAfterEvents = 10;
  EXPECT_EQ(Run("spy;device=dorvane;usbid=1"), Outcome::Cancelled);
  EXPECT_EQ(trace.str(), "01 AB \nFF \n");
  EXPECT_EQ(chip.log.front(), "open 250");
  EXPECT_EQ(chip.log.back(), "close");
  EXPECT_TRUE(chip.rawSent.empty());
}

TEST(LoadedBootloaderTest, AMissingLibraryEndsTheRunWithAClearMessage) {
  ProgrammerFolder folder;
  folder.Write("app.hex", Application());
  ScriptedPrompter prompter;
  auto settings = Startup("device=dorvane;usbid=1;prg=app.hex", folder.Path(), prompter);
  ASSERT_TRUE(settings);
  LoadedBootloader boot(folder.Path());
  TestClock clock;
  RecordingView view;
  std::ostringstream trace;
  EXPECT_EQ(RunSequence({*settings, boot, prompter, clock, view}, trace).outcome, Outcome::Failed);
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(
      prompter.shown[0].text.rfind(
          "Cannot load the bootloader library " + (folder.Path() / BootloaderLibraryFileName()).string(), 0),
      0u)
      << prompter.shown[0].text;
  EXPECT_EQ(prompter.shown[0].icon, Icon::Critical);
}

}  // namespace
}  // namespace programmer
