// The options text of a Windows command line: the program name comes off the
// way Windows reads it, and the rest stays exactly as the caller wrote it.
#include "programmer/core/program_command_line.h"

#include <gtest/gtest.h>

namespace programmer {
namespace {

TEST(ArgumentsTextTest, TakesOffTheProgramNameAsWindowsReadsIt) {
  const std::string options = "LANGUE=English ;device=dorvane;try_both;USBID=305419896;prg=C:\\Fw\\app.hex";
  struct Case {
    const char* what;
    std::string line, program, expected;
  };
  const Case cases[] = {
      {"the main program's line", "C:\\Tool\\fwloader.exe " + options, "C:\\Tool\\fwloader.exe", options},
      {"quoted name", "\"C:\\My Tool\\fwloader.exe\"  " + options, "C:\\My Tool\\fwloader.exe", options},
      {"unquoted name with blanks", "C:\\My Tool\\fwloader.exe " + options, "C:\\My Tool\\fwloader.exe",
       options},
      {"name in another case", "c:\\my tool\\FWLOADER.EXE\t" + options, "C:\\My Tool\\fwloader.exe", options},
      {"started by its bare name", "fwloader " + options, "C:\\My Tool\\fwloader.exe", options},
      {"blanks in the HEX path stay", "fwloader prg=C:\\My Files\\a b.hex", "", "prg=C:\\My Files\\a b.hex"},
      {"no options", "\"C:\\Tool\\fwloader.exe\"", "C:\\Tool\\fwloader.exe", ""},
      {"blanks only", "fwloader   ", "", ""},
      {"quote never closed", "\"C:\\Tool\\fwloader.exe usbid=1", "", ""},
      {"empty line", "", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ArgumentsText(c.line, c.program), c.expected) << c.what;
}

TEST(ArgumentsTextTest, APathThatOnlyStartsLikeTheProgramIsNotTakenForIt) {
  // "C:\Tool\fwloader.exe2" is not the program C:\Tool\fwloader.exe.
  EXPECT_EQ(ArgumentsText("C:\\Tool\\fwloader.exe2 usbid=1", "C:\\Tool\\fwloader.exe"), "usbid=1");
}

}  // namespace
}  // namespace programmer
