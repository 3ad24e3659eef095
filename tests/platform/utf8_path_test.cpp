// File names as UTF-8 text: a name with blanks and letters inside and outside
// the Windows ANSI code page names the same file when made, found and shown.
// The same test runs under Wine, where a narrow name would go through the
// ANSI code page and come out as question marks or another file.
#include "platform/utf8_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Name {
  const char* what;
  std::string text;  // UTF-8
};

const std::vector<Name> kNames = {
    {"ASCII with blanks", "meter A settings.json"},
    {"Latin-1 letters", "Essais \xC3\xA0 Z\xC3\xBCrich r\xC3\xA9gl\xC3\xA9.hex"},
    {"Polish and Greek letters", "\xC5\x81\xC3\xB3\x64\xC5\xBA \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1.hex"},
    {"letters outside the basic plane", "firmware \xF0\x9D\x95\x8F.hex"},
};

// The UTF-8 text of the path as the standard sees it, whatever the narrow
// code page.
std::string StandardUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TEST(Utf8Path, TextAndPathNameTheSameLetters) {
  for (const auto& name : kNames) {
    SCOPED_TRACE(name.what);
    const auto path = platform::PathFromUtf8(name.text);
    EXPECT_EQ(StandardUtf8(path), name.text);
    EXPECT_EQ(platform::Utf8FromPath(path), name.text);
    const auto joined = platform::PathFromUtf8("Essais \xC3\xA0 Z\xC3\xBCrich") / path;
    EXPECT_EQ(platform::Utf8FromPath(joined.filename()), name.text);
  }
  EXPECT_TRUE(platform::PathFromUtf8("").empty());
  EXPECT_EQ(platform::Utf8FromPath({}), "");
}

TEST(Utf8Path, FileMadeByTextNameIsFoundUnderThatName) {
  const auto folder = std::filesystem::temp_directory_path() /
                      platform::PathFromUtf8("dorvane-utf8 \xC3\x86r\xC3\xB8 \xCE\xA9");
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  for (const auto& name : kNames) {
    SCOPED_TRACE(name.what);
    const auto file = folder / platform::PathFromUtf8(name.text);
    { std::ofstream(file) << name.what; }
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      found.push_back(platform::Utf8FromPath(entry.path().filename()));
    EXPECT_EQ(found, std::vector<std::string>{name.text});
    std::string read;
    {
      // Closed before the removal: Windows removes no open file.
      std::ifstream in(platform::PathFromUtf8(platform::Utf8FromPath(file)));
      std::getline(in, read);
    }
    EXPECT_EQ(read, name.what);
    std::filesystem::remove(file);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
