// The command line a Windows program is handed: each argument quoted so that
// the C runtime splits it back as it was, or joined as it stands for the
// programmer, which reads its raw command line.
#include "platform/program_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ArgumentForm;

// One table drives WindowsCommandLineOf, which turns a program path, its arguments and a form into
// a single string. Quoted rows show when quotes and backslashes are added; AsWritten rows show the
// arguments set behind the program with nothing escaped. The test compares text and starts no
// program.
struct Case {
  const char* name;
  std::string program;
  // An empty argument must come out as "", or the split would lose it.
  std::vector<std::string> arguments;
  ArgumentForm form;
  std::string line;
};

TEST(WindowsCommandLine, QuotesWhatTheRuntimeWouldSplitOrKeepsItAsWritten) {
  const std::string fwloader = R"(C:\Tool\fwloader.exe)";
  // This is a single argument with a blank in it, which the Quoted form would wrap in quotes; the
  // expected line has none.
  const std::string options = R"(LANGUE=English ;device=dorvane;try_both;USBID=305419896;prg=C:\Fw\app.hex)";
  for (const auto& c : {
           Case{"plain words",
                "C:\\x.exe",
                {"list", "--id", "0x2C3D"},
                ArgumentForm::Quoted,
                "C:\\x.exe list --id 0x2C3D"},
           Case{"blanks", "C:\\x.exe", {"a file.hex"}, ArgumentForm::Quoted, "C:\\x.exe \"a file.hex\""},
           Case{"empty", "C:\\x.exe", {""}, ArgumentForm::Quoted, "C:\\x.exe \"\""},
           Case{
               "quote inside", "C:\\x.exe", {"say \"hi\""}, ArgumentForm::Quoted, R"(C:\x.exe "say \"hi\"")"},
           Case{"backslashes before a quote",
                "C:\\x.exe",
                {R"(a\"b)"},
                ArgumentForm::Quoted,
                R"(C:\x.exe "a\\\"b")"},
           Case{"trailing backslash of a folder",
                "C:\\x.exe",
                {R"(C:\My Files\)"},
                ArgumentForm::Quoted,
                R"(C:\x.exe "C:\My Files\\")"},
           Case{"backslashes elsewhere stay",
                "C:\\x.exe",
                {R"(C:\Fw\app.hex)"},
                ArgumentForm::Quoted,
                R"(C:\x.exe C:\Fw\app.hex)"},
           Case{"program folder with blanks",
                R"(C:\Program Files\Dorvane\x.exe)",
                {"list"},
                ArgumentForm::Quoted,
                R"("C:\Program Files\Dorvane\x.exe" list)"},
           Case{"the programmer's options as written",
                fwloader,
                {options},
                ArgumentForm::AsWritten,
                fwloader + " " + options},
           Case{"a HEX path with blanks as written",
                fwloader,
                {"LANGUE=English ;prg=C:\\My Fw\\a b.hex"},
                ArgumentForm::AsWritten,
                fwloader + " LANGUE=English ;prg=C:\\My Fw\\a b.hex"},
       }) {
    EXPECT_EQ(platform::WindowsCommandLineOf(c.program, c.arguments, c.form), c.line) << c.name;
  }
}

}  // namespace
