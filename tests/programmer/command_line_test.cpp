// The programmer's command line, INI file and start-up checks.
#include <gtest/gtest.h>

#include "platform/testing/scripted_prompter.h"
#include "platform/utf8_path.h"
#include "programmer/core/command_line.h"
#include "programmer/core/ini_file.h"
#include "programmer/core/region_folder.h"
#include "programmer/core/startup.h"
#include "programmer/core/text.h"
#include "test_support.h"

namespace programmer {
namespace {

using platform::Icon;
using platform::fakes::ScriptedPrompter;
using testing::ProgrammerFolder;

// GetToken returns the text before the first separator and leaves what follows it in the string,
// so calling it repeatedly walks through a list.
TEST(GetTokenTest, CutsTrimsAndLeavesTheRest) {
  struct Case {
    std::string str, expectedToken, expectedRest;
  };
  // Just leading blanks are trimmed. " a ; b " gives "a " with its trailing blank, and the rest "
  // b" keeps its leading one until the next call takes it.
  const Case cases[] = {
      {"", "", ""},    {"   ", "", ""}, {"  a=b ;c", "a=b ", "c"}, {"abc", "abc", ""},
      {";x", "", "x"}, {"x;", "x", ""}, {" a ; b ", "a ", " b"},
  };
  for (const auto& c : cases) {
    // GetToken changes its argument, so it works on a copy and the case's own text stays whole for
    // the failure messages.
    std::string str = c.str;
    EXPECT_EQ(GetToken(str, ';'), c.expectedToken) << '"' << c.str << '"';
    EXPECT_EQ(str, c.expectedRest) << '"' << c.str << '"';
  }
}

TEST(NumberTextTest, DecimalAndHexadecimal) {
  EXPECT_EQ(ParseDecimal(" 42 "), 42);
  EXPECT_EQ(ParseDecimal("-1"), -1);
  EXPECT_EQ(ParseDecimal("+7"), 7);
  // The whole text must be one number that fits: a blank inside, a second sign, a prefix or an
  // overflow yields no value instead of a partial one.
  for (const char* bad : {"", "abc", "4 2", "1.5", "+-5", "0x10", "99999999999999999999"})
    EXPECT_FALSE(ParseDecimal(bad)) << bad;
  EXPECT_EQ(ParseHex32("7FFF"), 0x7FFFu);
  EXPECT_EQ(ParseHex32("0200"), 0x200u);
  EXPECT_EQ(ParseHex32("ffffffff"), 0xFFFFFFFFu);
  // 100000000 is nine digits and needs 33 bits, one more than the result holds.
  for (const char* bad : {"", "-1", "1G", "100000000", "0x10"}) EXPECT_FALSE(ParseHex32(bad)) << bad;
  EXPECT_EQ(HexDigits(0x2A, 6), "00002A");
  // The width is a minimum: six digits are needed here, and none is cut to fit the two asked for.
  EXPECT_EQ(HexDigits(0xABCDEF, 2), "ABCDEF");
}

TEST(IniFileTest, SectionsAndKeysInAnyCaseValuesCutTo49) {
  const auto ini = IniFile::Parse(
      "; comment\r\n[Dorvane]\r\nTarget = PIC18F4550 \r\ncmdlen=9\r\n"
      "[long]\nvalue=" +
      std::string(60, 'x') + "\n[dup]\nk=first\n[DUP]\nk=second\nq=\"  kept  \"\n");
  EXPECT_EQ(ini.ReadIniValue("DORVANE", "TARGET"), "PIC18F4550");
  EXPECT_EQ(ini.ReadIniValue("dorvane", "CmdLen"), "9");
  EXPECT_EQ(ini.ReadIniValue("DORVANE", "missing"), "");
  EXPECT_EQ(ini.ReadIniValue("nosection", "TARGET"), "");
  EXPECT_EQ(ini.ReadIniValue("long", "value"), std::string(49, 'x'));
  // The two sections differ just in case and act as one. The first value of a repeated key wins,
  // while q, given just in the second section, is still found.
  EXPECT_EQ(ini.ReadIniValue("dup", "k"), "first");
  // Quotes are removed but protect the blanks inside them, unlike the bare Target value above,
  // which is trimmed.
  EXPECT_EQ(ini.ReadIniValue("dup", "q"), "  kept  ");
  EXPECT_FALSE(IniFile::Load("/nonexistent/fwloader.INI"));
}

// The shell may split the command line at its blanks. Joining the arguments with one blank each
// restores it, including the blank in "My Files", and the program name is left out.
TEST(JoinArgumentsTest, OneQuotedArgumentAndSeveralPlainOnesGiveOneText) {
  const char* quoted[] = {"fwloader", "LANGUE=English ;device=dorvane;prg=/tmp/My Files/app.hex"};
  const char* plain[] = {"fwloader", "LANGUE=English", ";device=dorvane;prg=/tmp/My", "Files/app.hex"};
  EXPECT_EQ(JoinArguments(2, quoted), JoinArguments(4, plain));
  const char* none[] = {"fwloader"};
  EXPECT_EQ(JoinArguments(1, none), "");
}

// Start-up against the shipped INI file.
class StartupTest : public ::testing::Test {
 protected:
  // Gives no settings when start-up ends early. Messages pile up in the prompter over several
  // calls, so a test that runs more than once clears them before it counts.
  std::optional<Settings> Run(const std::string& commandLine) {
    return Startup(commandLine, folder.Path(), prompter);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : prompter.shown) texts.push_back(m.text);
    return texts;
  }
  ProgrammerFolder folder;
  ScriptedPrompter prompter;
};

TEST_F(StartupTest, TheMainProgramsCommandLine) {
  const auto s = Run("LANGUE=English ;device=dorvane;try_both;USBID=305419896;prg=/home/tech/Fw/app.hex");
  ASSERT_TRUE(s);
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_EQ(s->Device, "DORVANE");
  EXPECT_EQ(s->Target, "PIC18F4550");
  EXPECT_TRUE(s->TryBoth);
  EXPECT_FALSE(s->OldMode);
  EXPECT_FALSE(s->NoProg);
  EXPECT_EQ(s->UsbID, 305419896);
  // HexFile is upper-cased while HexPath keeps the case as typed, which matters for opening the
  // file where file names are case-sensitive.
  EXPECT_EQ(s->HexFile, "/HOME/TECH/FW/APP.HEX");
  EXPECT_EQ(s->HexPath, "/home/tech/Fw/app.hex");
  EXPECT_EQ(s->CmdLen, 9);
  EXPECT_EQ(s->CmdVal, 23);
  // In the run's private folder, never beside the program.
  ASSERT_TRUE(s->regionFolder);
  const auto regionFolder = s->regionFolder->path();
  // The region files are kept as UTF-8 text, so they are turned into paths before the comparison.
  EXPECT_EQ(platform::PathFromUtf8(s->regions.ProgFile), regionFolder / "PROGMEM.TXT");
  EXPECT_EQ(platform::PathFromUtf8(s->regions.EeFile), regionFolder / "EEDATA.TXT");
  EXPECT_EQ(platform::PathFromUtf8(s->regions.UserIdFile), regionFolder / "USERID.TXT");
  EXPECT_EQ(platform::PathFromUtf8(s->regions.ConfigFile), regionFolder / "CONFIG.TXT");
  EXPECT_EQ(s->folder, folder.Path());
}

TEST_F(StartupTest, EmptyCommandLineShowsHelpWithoutLookingForTheIniFile) {
  // With the INI file gone, any attempt to load it would show up as a missing-file message. A
  // single help message therefore proves that the empty line is handled first.
  std::filesystem::remove(folder.Path() / "fwloader.INI");
  EXPECT_FALSE(Run("   "));
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].icon, Icon::None);
  EXPECT_EQ(prompter.shown[0].caption, "fwloader");
  const std::string help = prompter.shown[0].text;
  // Searching backwards from position 0 can match just at the start, so this is a test for the
  // beginning of the text.
  EXPECT_EQ(help.rfind("Command line parameters: <opt1>;<opt2>;<opt3> ...\r\n    device=<dev>\r\n", 0), 0u);
  EXPECT_NE(
      help.find("Use both 0xFF and top-of-EEPROM (old_style) as run-mode byte\r\n\r\n    <dev> k-node/"),
      std::string::npos);
  EXPECT_TRUE(help.ends_with("default is 9\r\n            (should be 8 for k-Rec)"));
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 16);
}

TEST_F(StartupTest, FailuresEachShowOneMessageAndEnd) {
  struct Case {
    std::string commandLine, message;
    Icon icon;
  };
  // An ID of -1 counts as not supplied, and a section with a blank TARGET as a device not found.
  // CMDLEN is checked both from the INI file and from the command line.
  const Case cases[] = {
      {"device=dorvane", "USB device ID not supplied", Icon::Critical},
      {"device=dorvane;usbid=-1", "USB device ID not supplied", Icon::Critical},
      {"usbid=5", "Device not specified", Icon::Critical},
      {"usbid=5;device=k-unknown", "Device K-UNKNOWN not found in PROGRAMMER.INI", Icon::Critical},
      {"usbid=5;device=notarget", "Device NOTARGET not found in PROGRAMMER.INI", Icon::Critical},
      {"usbid=5;device=badlen", "Device BADLEN: CMDLEN \"60\" in PROGRAMMER.INI is not a number from 0 to 51",
       Icon::Critical},
      {"usbid=5;device=badval", "Device BADVAL: CMDVAL \"x\" in PROGRAMMER.INI is not a number from 0 to 255",
       Icon::Critical},
      {"usbid=5;idonly;cmdlen=300", "CMDLEN must be a number from 0 to 51", Icon::Critical},
  };
  // The faulty sections are appended, so the shipped ones, such as the one for dorvane, stay in
  // place for the other cases.
  std::ofstream(folder.Path() / "fwloader.INI", std::ios::app)
      << "\r\n[NOTARGET]\r\nTARGET=\r\nCMDLEN=9\r\n[BADLEN]\r\nTARGET=X\r\nCMDLEN=60\r\nCMDVAL=23\r\n"
      << "[BADVAL]\r\nTARGET=X\r\nCMDLEN=9\r\nCMDVAL=x\r\n";
  for (const auto& c : cases) {
    prompter.shown.clear();
    EXPECT_FALSE(Run(c.commandLine)) << c.commandLine;
    ASSERT_EQ(prompter.shown.size(), 1u) << c.commandLine;
    EXPECT_EQ(prompter.shown[0].text, c.message);
    EXPECT_EQ(prompter.shown[0].icon, c.icon);
  }
}

TEST_F(StartupTest, MissingIniFile) {
  std::filesystem::remove(folder.Path() / "fwloader.INI");
  EXPECT_FALSE(Run("device=dorvane;usbid=1"));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Parameter file fwloader.INI missing"});
}

TEST_F(StartupTest, KRecForcesOldModeAndTryBoth) {
  // Neither old_mode nor try_both is on the command line: both must follow from the device name.
  const auto s = Run("device=k-rec;usbid=1");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->OldMode);
  EXPECT_TRUE(s->TryBoth);
  EXPECT_EQ(s->CmdLen, 8);
}

TEST_F(StartupTest, KNodePileTakesTargetFromKNodeAndCommandFromItsOwnSection) {
  // The pile's own TARGET is blank, so K-NODE supplies it. The command numbers differ between the
  // sections, 9 and 23 against 7 and 42, to show which section was read.
  folder.Write("fwloader.INI",
               "[K-NODE]\r\nTARGET=PIC18F2550\r\nCMDLEN=9\r\nCMDVAL=23\r\n"
               "[K-NODEPILE]\r\nTARGET=\r\nCMDLEN=7\r\nCMDVAL=42\r\n");
  const auto s = Run("device=k-nodepile;usbid=1");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Target, "PIC18F2550");
  EXPECT_EQ(s->CmdLen, 7);
  EXPECT_EQ(s->CmdVal, 42);
}

TEST_F(StartupTest, IdentificationWithoutDevice) {
  struct Case {
    std::string commandLine;
    int cmdLen;
  };
  // Without a device there is no section to read, so CMDLEN is 9 unless given. A missing or
  // non-numeric value also falls back to 9, whereas the number 300 ends start-up with an error in
  // the failure cases.
  for (const Case& c : {Case{"idonly;usbid=5", 9}, Case{"idonly;usbid=5;cmdlen=8", 8},
                        Case{"idonly;usbid=5;cmdlen", 9}, Case{"idonly;usbid=5;cmdlen=abc", 9}}) {
    const auto s = Run(c.commandLine);
    ASSERT_TRUE(s) << c.commandLine;
    EXPECT_TRUE(s->IdOnly && s->NoProg);
    EXPECT_EQ(s->CmdLen, c.cmdLen) << c.commandLine;
    EXPECT_EQ(s->CmdVal, 23);
  }
  EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(StartupTest, NonNumericUsbIdWarnsOnceAndParsingGoesOn) {
  // The bad value is skipped with a warning, and the later usbid in the same line still counts.
  const auto s = Run("device=dorvane;usbid=abc;usbid=7");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->UsbID, 7);
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].text, "USB ID must be numeric");
  EXPECT_EQ(prompter.shown[0].icon, Icon::Warning);
}

TEST_F(StartupTest, UsbIdIsAnyThirtyTwoBitValue) {
  // The ID is stored signed: 4294967294 is 2^32 - 2, whose 32 bits read as -2. Decimal text from
  // -2^31 up to 2^32 - 1 therefore fits, though -1 is reserved for no ID.
  EXPECT_EQ(Run("device=dorvane;usbid=4294967294")->UsbID, -2);
  EXPECT_EQ(Run("device=dorvane;usbid=-2147483648")->UsbID, INT32_MIN);
  EXPECT_FALSE(Run("device=dorvane;usbid=4294967295"));  // the same 32 bits as -1
  // The rejected ID above left a message behind, which would spoil the list compared below.
  prompter.shown.clear();
  EXPECT_EQ(Run("device=dorvane;usbid=99999999999;usbid=3")->UsbID, 3);
  EXPECT_EQ(Texts(), std::vector<std::string>{"USB ID out of range"});
}

TEST_F(StartupTest, NamesInAnyCaseValuesKeepTheirCaseFlagsStaySet) {
  const auto s =
      Run("Device=Dorvane; USBID = 3 "
          ";NoProg;boot;SPY;Old_Mode;try_both;prg=a.hex;PRG=Later.Hex;batch;langue=English");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Device, "DORVANE");
  EXPECT_EQ(s->UsbID, 3);
  EXPECT_TRUE(s->NoProg && s->BootLoop && s->SpyMode && s->OldMode && s->TryBoth && s->Batch);
  EXPECT_FALSE(s->IdOnly);
  EXPECT_EQ(s->HexFile, "LATER.HEX");
  EXPECT_EQ(s->HexPath, "Later.Hex");
  EXPECT_TRUE(HasOption("a;Batch;b=1", "BATCH"));
  // An option must match by its whole name: neither a longer name nor a value that reads "batch"
  // counts.
  EXPECT_FALSE(HasOption("a;batchx;b=batch", "BATCH"));
}

}  // namespace
}  // namespace programmer
