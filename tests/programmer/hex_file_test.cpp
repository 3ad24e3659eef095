// The HEX loader: the checking pass and its codes, the split into region rows.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hex_records.h"
#include "platform/testing/scripted_prompter.h"
#include "programmer/core/hex_file.h"
#include "test_support.h"

namespace programmer {
namespace {

using namespace programmer::testing;
using platform::fakes::ScriptedPrompter;

const RegionFiles kRegions{"PROGMEM.TXT", "EEDATA.TXT", "USERID.TXT", "CONFIG.TXT"};

// A row of 0xFF with `head` laid in from position `at`; bytes that would pass the end are dropped.
// Filled({0x19, 0x0F}, 2) gives FF FF 19 0F and twelve more FF.
std::vector<std::uint8_t> Filled(std::vector<std::uint8_t> head, std::size_t at, std::size_t size = 16) {
  std::vector<std::uint8_t> row(size, 0xFF);
  for (std::size_t i = 0; i < head.size() && at + i < size; ++i) row[at + i] = head[i];
  return row;
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(CheckHexFileTest, EveryResultCode) {
  struct Case {
    const char* name;
    std::string text;
    int code;
  };
  const std::string good = Data(0x0200, Bytes(16));
  std::string badSum = good;
  // The last two characters are the line end, so size - 3 is the last checksum digit. The digit is
  // always changed: here the checksum 76 becomes 70.
  badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
  // Some cases differ only slightly. A file of no bytes is kHexEmpty, but a single line end is
  // already content and fails for its missing end record. The record cut short announces 0x10 data
  // bytes and carries three. Lines that begin with a blank or a tab are passed over whatever
  // follows, while one beginning with another character, such as S, is kHexBadLine.
  const Case cases[] = {
      {"well formed", good + End(), kHexOk},
      {"lower-case digits", Lower(Data(0x02A0, Bytes(16, 0xA0)) + End()), kHexOk},
      {"blank, tab and empty lines anywhere", "\r\n  note\r\n\tx\r\n" + good + "\r\n" + End(), kHexOk},
      {"types 02, 03, 05 pass",
       Record(0x02, 0, {0x10, 0}) + Record(0x03, 0, Bytes(4)) + Record(0x05, 0, Bytes(4)) + End(), kHexOk},
      {"records after the end are never read", End() + "garbage\r\n", kHexOk},
      {"empty file", "", kHexEmpty},
      {"wrong checksum", badSum + End(), kHexBadChecksum},
      {"record cut short", ":1002000000010203\r\n" + End(), kHexBadChecksum},
      {"not hexadecimal", ":0400000001G2030400\r\n" + End(), kHexBadChecksum},
      {"line of another kind", good + "S00F000068656C6C6F\r\n" + End(), kHexBadLine},
      {"no end record", good, kHexNoEndRecord},
      {"only a line end", "\n", kHexNoEndRecord},
  };
  ProgrammerFolder folder(false);
  for (const auto& c : cases) {
    folder.Write("t.hex", c.text);
    EXPECT_EQ(CheckHexFile(folder.Path(), "t.hex"), c.code) << c.name;
  }
  EXPECT_EQ(CheckHexFile(folder.Path(), "missing.hex"), kHexUnreadable);
  EXPECT_EQ(CheckHexFile(folder.Path(), folder.Path().string()), kHexUnreadable) << "a folder";
  folder.Write("t.hex", good + End());
  // The folder given does not exist, so this can succeed only if an absolute path is used without
  // it.
  EXPECT_EQ(CheckHexFile("/nonexistent", (folder.Path() / "t.hex").string()), kHexOk) << "absolute path";
}

// The command line gives the path as UTF-8 on every system; on Windows a
// plain string would be read in the ANSI code page, where most letters of the
// world are missing.
TEST(CheckHexFileTest, APathWithBlanksAndLettersOfAnyLanguage) {
  ProgrammerFolder folder(false);
  const std::string name = "Essais \u00e0 Z\u00fcrich \u0141\u00f3d\u017a \u03a9.hex";
  // Retyping the bytes as char8_t makes the path read them as UTF-8, so the file's real name does
  // not depend on the system's narrow encoding.
  const std::filesystem::path file = folder.Path() / std::u8string(name.begin(), name.end());
  std::ofstream(file, std::ios::binary) << Data(0x0200, Bytes(16)) + End();
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(CheckHexFile(folder.Path(), name), kHexOk) << "relative";
  // Taken back to a plain string byte by byte, since that is how the loader receives a path.
  const std::u8string absolute = file.u8string();
  EXPECT_EQ(CheckHexFile("/nonexistent", std::string(absolute.begin(), absolute.end())), kHexOk)
      << "absolute";
}

// `rows` is the expected return value, which counts program rows only: the case with all four
// regions writes one row to each file and still expects 1.
struct SplitCase {
  const char* name;
  std::string hex;
  int rows;
  std::string prog, ee, userId, config;
};

TEST(SplitHexFileTest, RowsOfTheRegions) {
  // The 16 bytes at 0x0008 show the split: 00 to 07 fill positions 8 to 15 of row 0x0000, and 08
  // to 0F fill positions 0 to 7 of row 0x0010. Records sharing a row are not merged; each line
  // pads the other's bytes with 0xFF, which clears no bits when written. In the four regions case,
  // EEPROM data at 0xF000F0 keeps only the offset 0x00F0, and the data under upper address 0x0040
  // belongs to no region and appears in no file.
  const SplitCase cases[] = {
      {"aligned 16-byte records give one row each",
       Data(0x0200, Bytes(16)) + Data(0x0210, Bytes(16, 0x10)) + End(), 2,
       RowLine(0x0200, Bytes(16)) + RowLine(0x0210, Bytes(16, 0x10)), "", "", ""},
      {"8 bytes at 0x0008 fill the back of one row", Data(0x0008, Bytes(8, 0xA0)) + End(), 1,
       RowLine(0x0000, Filled(Bytes(8, 0xA0), 8)), "", "", ""},
      {"16 bytes at 0x0008 span two rows", Data(0x0008, Bytes(16)) + End(), 2,
       RowLine(0x0000, Filled(Bytes(8), 8)) + RowLine(0x0010, Filled(Bytes(8, 8), 0)), "", "", ""},
      {"two records in one row give two lines", Data(0x0300, Bytes(4)) + Data(0x0308, Bytes(4, 9)) + End(), 2,
       RowLine(0x0300, Filled(Bytes(4), 0)) + RowLine(0x0300, Filled(Bytes(4, 9), 8)), "", "", ""},
      {"upper address 1 lands at 0x010000 and up", Upper(0x0001) + Data(0x0020, Bytes(16)) + End(), 1,
       RowLine(0x010020, Bytes(16)), "", "", ""},
      {"the four regions",
       Data(0x0200, Bytes(2)) + Upper(0x0020) + Data(0, Bytes(8)) + Upper(0x0030) +
           Data(0x0002, {0x19, 0x0F}) + Upper(0x00F0) + Data(0x00F0, Bytes(16)) + Upper(0x0040) +
           Data(0, Bytes(4)) + End(),
       1, RowLine(0x0200, Filled(Bytes(2), 0)), RowLine(0x00F0, Bytes(16)),
       RowLine(0x200000, Filled(Bytes(8), 0)), RowLine(0x300000, Filled({0x19, 0x0F}, 2))},
      {"no program rows", Upper(0x0030) + Data(0, {0x01}) + End(), 0, "", "", "",
       RowLine(0x300000, Filled({1}, 0))},
      {"other record types do not move the upper address",
       Upper(0x0030) + Record(0x02, 0, {0x10, 0}) + Record(0x05, 0, Bytes(4)) + Data(0, {7}) + End(), 0, "",
       "", "", RowLine(0x300000, Filled({7}, 0))},
      {"lower-case digits give upper-case rows", Lower(Data(0x02A0, Bytes(16, 0xA0)) + End()), 1,
       RowLine(0x02A0, Bytes(16, 0xA0)), "", "", ""},
      {"records after the end are never read", Data(0x0200, {1}) + End() + Data(0x0400, {2}), 1,
       RowLine(0x0200, Filled({1}, 0)), "", "", ""},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so that rows left by an earlier case cannot satisfy a later one.
    ProgrammerFolder folder(false);
    folder.Write("t.hex", c.hex);
    ScriptedPrompter prompter;
    EXPECT_EQ(SplitHexFile(folder.Path(), kRegions, "t.hex", prompter), c.rows) << c.name;
    EXPECT_EQ(folder.Read("PROGMEM.TXT"), c.prog) << c.name;
    EXPECT_EQ(folder.Read("EEDATA.TXT"), c.ee) << c.name;
    EXPECT_EQ(folder.Read("USERID.TXT"), c.userId) << c.name;
    EXPECT_EQ(folder.Read("CONFIG.TXT"), c.config) << c.name;
    EXPECT_TRUE(prompter.shown.empty()) << c.name;
  }
}

// Six address digits and a blank make 7 characters, and sixteen bytes of two digits and a blank
// make 48: 55 in all, 57 with the line end. The blank after the last byte is part of the format.
TEST(SplitHexFileTest, RowLineIs55CharactersAndTheLineEnd) {
  ProgrammerFolder folder(false);
  folder.Write("t.hex", Data(0x7FF0, Bytes(16, 0xF0)) + End());
  ScriptedPrompter prompter;
  ASSERT_EQ(SplitHexFile(folder.Path(), kRegions, "t.hex", prompter), 1);
  EXPECT_EQ(folder.Read("PROGMEM.TXT"), "007FF0 F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF \r\n");
  EXPECT_EQ(folder.Read("PROGMEM.TXT").size(), 57u);
}

// The text lacks its end record. The check comes before any region file is made, and its own code
// is returned, whereas a failure while splitting returns -1 and shows a message.
TEST(SplitHexFileTest, ACheckFailureComesBackWithoutMessageOrFiles) {
  ProgrammerFolder folder(false);
  folder.Write("t.hex", Data(0x0200, {1}));
  ScriptedPrompter prompter;
  EXPECT_EQ(SplitHexFile(folder.Path(), kRegions, "t.hex", prompter), kHexNoEndRecord);
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "PROGMEM.TXT"));
}

TEST(SplitHexFileTest, ARecordBeyondTheRowBufferFailsAtStep99AndKeepsTheEarlierFiles) {
  ProgrammerFolder folder(false);
  folder.Write("PROGMEM.TXT", "earlier\r\n");
  // Both records have correct checksums, so the file passes the check and fails only in the split.
  // 255 is the most a two-digit length can announce, and starting at position 15 of a row the
  // record reaches to 15 + 255 = 270. The valid first record shows that rows already split do not
  // replace the earlier file.
  folder.Write("t.hex", Data(0x0200, {1}) + Data(0x020F, Bytes(255)) + End());
  ScriptedPrompter prompter;
  EXPECT_EQ(SplitHexFile(folder.Path(), kRegions, "t.hex", prompter), -1);
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].icon, platform::Icon::Warning);
  EXPECT_EQ(prompter.shown[0].text.rfind("ERR 22/99 (", 0), 0u) << prompter.shown[0].text;
  EXPECT_EQ(folder.Read("PROGMEM.TXT"), "earlier\r\n");
  // Anything other than t.hex must end in .TXT, so a working file left behind under another
  // extension fails here.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_EQ(entry.path().extension(), entry.path().filename() == "t.hex" ? ".hex" : ".TXT") << entry.path();
}

TEST(SplitHexFileTest, ASplitReplacesTheEarlierFilesAndLeavesNothingElse) {
  ProgrammerFolder folder(false);
  folder.Write("PROGMEM.TXT", "earlier\r\n");
  folder.Write("CONFIG.TXT", "earlier\r\n");
  folder.Write("t.hex", Data(0x0200, {1}) + End());
  ScriptedPrompter prompter;
  EXPECT_EQ(SplitHexFile(folder.Path(), kRegions, "t.hex", prompter), 1);
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_EQ(folder.Read("PROGMEM.TXT").rfind("000200 01 FF", 0), 0u) << folder.Read("PROGMEM.TXT");
  // The HEX file holds no configuration data, yet the old file must be emptied: its rows would
  // otherwise pass for part of this program.
  EXPECT_EQ(folder.Read("CONFIG.TXT"), "");
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_EQ(entry.path().extension(), entry.path().filename() == "t.hex" ? ".hex" : ".TXT") << entry.path();
}

// The folder "no" does not exist, so creating the file inside it fails with error 2, the number
// before the slash in the message; the step after it tells which region failed.
TEST(SplitHexFileTest, ARegionFileThatCannotBeCreatedNamesItsStep) {
  struct Case {
    RegionFiles regions;
    int step;
  };
  const Case cases[] = {
      {{"no/PROG.TXT", "EE.TXT", "UID.TXT", "CFG.TXT"}, kStepCreateProg},
      {{"PROG.TXT", "no/EE.TXT", "UID.TXT", "CFG.TXT"}, kStepCreateEe},
      {{"PROG.TXT", "EE.TXT", "no/UID.TXT", "CFG.TXT"}, kStepCreateUserId},
      {{"PROG.TXT", "EE.TXT", "UID.TXT", "no/CFG.TXT"}, kStepCreateConfig},
  };
  for (const auto& c : cases) {
    ProgrammerFolder folder(false);
    folder.Write("t.hex", Data(0x0200, {1}) + End());
    ScriptedPrompter prompter;
    EXPECT_EQ(SplitHexFile(folder.Path(), c.regions, "t.hex", prompter), -1);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "ERR 2/" + std::to_string(c.step) + " (No such file or directory)");
    // In all but the first case PROG.TXT itself could be created, so its absence shows that a
    // failed split leaves no partial set.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "PROG.TXT"));
  }
}

TEST(SplitHexStreamTest, AFailingWriteNamesTheRegionsStep) {
  struct Case {
    std::string hex;
    int step;
  };
  // Each case has data for a single region, chosen by the upper address, so only that region's
  // step can be the right answer.
  const Case cases[] = {
      {Data(0x0200, {1}), kStepWriteProg},
      {Upper(0x20) + Data(0, {1}), kStepWriteUserId},
      {Upper(0x30) + Data(0, {1}), kStepWriteConfig},
      {Upper(0xF0) + Data(0, {1}), kStepWriteEe},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.hex + End());
    // A stream without a buffer is in the bad state from the start, so every write to it fails.
    // All four regions share it, and the reported step must therefore come from the region being
    // written.
    std::ostream broken(nullptr);
    SplitFailure failure;
    EXPECT_EQ(SplitHexStream(in, {&broken, &broken, &broken, &broken}, failure), -1);
    EXPECT_EQ(failure.step, c.step);
  }
}

}  // namespace
}  // namespace programmer
