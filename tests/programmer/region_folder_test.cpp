// The region files of every run that programs: in a private folder of the
// run, never in the program folder (writable or not), and gone when the run
// ends.
#include "programmer/core/region_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/testing/scoped_environment.h"
#include "platform/testing/scripted_prompter.h"
#include "programmer/core/hex_file.h"
#include "programmer/core/startup.h"
#include "test_support.h"

namespace programmer {
namespace {

namespace fs = std::filesystem;
using testing::ProgrammerFolder;

constexpr const char* kHex =
    ":020000040000FA\n"
    ":10000000000102030405060708090A0B0C0D0E0F78\n"
    ":00000001FF\n";

std::size_t Entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class RegionFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.Set("TMPDIR", temp_.path().string()); }

  Settings Shipped() const {
    Settings s;
    s.folder = program_.Path();
    s.regions = {"PROGMEM.TXT", "EEDATA.TXT", "USERID.TXT", "../../CONFIG.TXT"};
    return s;
  }

  platform::fakes::ScratchFolder temp_{"dorvane-tmp"};
  platform::fakes::ScopedEnvironment env_;
  ProgrammerFolder program_;
};

TEST_F(RegionFolderTest, NamesLeadIntoOnePrivateFolderThatEndsWithTheRun) {
  fs::path folder;
  {
    Settings settings = Shipped();
    ASSERT_EQ(PlaceRegionFilesPrivately(settings), "");
    ASSERT_TRUE(settings.regionFolder);
    folder = settings.regionFolder->path();
    EXPECT_EQ(folder.parent_path(), temp_.path());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const auto* name : {&settings.regions.ProgFile, &settings.regions.EeFile,
                             &settings.regions.UserIdFile, &settings.regions.ConfigFile}) {
      EXPECT_EQ(fs::path(*name).parent_path(), folder) << *name;
    }
    EXPECT_EQ(fs::path(settings.regions.ConfigFile).filename(), "CONFIG.TXT");
    const Settings copy = settings;  // the window keeps its own copy
    settings = Settings{};
    EXPECT_TRUE(fs::exists(folder));
    std::ofstream(folder / "PROGMEM.TXT") << "x";
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(Entries(temp_.path()), 0u);
}

TEST_F(RegionFolderTest, TheHexSplitWritesIntoThePrivateFolderOnly) {
  program_.Write("app.hex", kHex);
  fs::permissions(program_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  Settings settings = Shipped();
  ASSERT_EQ(PlaceRegionFilesPrivately(settings), "");
  platform::fakes::ScriptedPrompter prompter;
  EXPECT_EQ(SplitHexFile(settings.folder, settings.regions, "app.hex", prompter), 1);
  EXPECT_TRUE(prompter.shown.empty());
  EXPECT_EQ(Entries(settings.regionFolder->path()), 4u);
  EXPECT_EQ(Entries(program_.Path()), 2u);  // fwloader.INI and app.hex
  fs::permissions(program_.Path(), fs::perms::owner_all);
}

TEST_F(RegionFolderTest, StartupPlacesThemWhenTheProgramFolderIsReadOnly) {
  fs::permissions(program_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  if (std::ofstream(program_.Path() / "probe").is_open()) {
    fs::permissions(program_.Path(), fs::perms::owner_all);
    GTEST_SKIP() << "running with rights that ignore permissions";
  }
  platform::fakes::ScriptedPrompter prompter;
  const auto settings = Startup("device=dorvane;USBID=7", program_.Path(), prompter);
  fs::permissions(program_.Path(), fs::perms::owner_all);
  ASSERT_TRUE(settings);
  ASSERT_TRUE(settings->regionFolder);
  EXPECT_EQ(fs::path(settings->regions.ProgFile), settings->regionFolder->path() / "PROGMEM.TXT");
}

TEST_F(RegionFolderTest, AWritableProgramFolderGetsThemPrivatelyToo) {
  platform::fakes::ScriptedPrompter prompter;
  const auto settings = Startup("device=dorvane;USBID=7", program_.Path(), prompter);
  ASSERT_TRUE(settings);
  ASSERT_TRUE(settings->regionFolder);
  EXPECT_EQ(fs::path(settings->regions.ProgFile), settings->regionFolder->path() / "PROGMEM.TXT");
  EXPECT_EQ(settings->regionFolder->path().parent_path(), temp_.path());
}

TEST_F(RegionFolderTest, IniNamesWithFoldersAreCutToTheirFileNames) {
  std::string ini = program_.Read("fwloader.INI");
  for (const std::string key : {"progmem=", "config="}) {
    const auto at = ini.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    ini.insert(at + key.size(), "../../elsewhere/");
  }
  program_.Write("fwloader.INI", ini);
  platform::fakes::ScriptedPrompter prompter;
  for (const char* options : {"device=dorvane;USBID=7", "device=dorvane;noprog;USBID=7"}) {
    SCOPED_TRACE(options);
    const auto settings = Startup(options, program_.Path(), prompter);
    ASSERT_TRUE(settings);
    EXPECT_EQ(fs::path(settings->regions.ProgFile).filename(), "PROGMEM.TXT");
    EXPECT_EQ(fs::path(settings->regions.ConfigFile).filename(), "CONFIG.TXT");
    if (settings->regionFolder) {
      EXPECT_EQ(fs::path(settings->regions.ConfigFile).parent_path(), settings->regionFolder->path());
    } else {
      EXPECT_EQ(settings->regions.ConfigFile, "CONFIG.TXT") << "a run without programming gets the bare name";
    }
  }
}

// $TMPDIR naming no usable folder: the run is refused with one message that
// names it, and nothing is thrown.
TEST_F(RegionFolderTest, AnUnusableTemporaryFolderRefusesTheRun) {
  const auto file = temp_.path() / "a file";
  std::ofstream(file) << "x";
  const auto locked = temp_.path() / "locked";
  fs::create_directory(locked, temp_.path());
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const bool permissionsHold = !std::ofstream(locked / "probe").is_open();
  std::vector<fs::path> folders = {temp_.path() / "missing", file};
  if (permissionsHold) folders.push_back(locked);
  for (const auto& folder : folders) {
    SCOPED_TRACE(folder.string());
    env_.Set("TMPDIR", folder.string());
    platform::fakes::ScriptedPrompter prompter;
    std::optional<Settings> settings;
    EXPECT_NO_THROW(settings = Startup("device=dorvane;USBID=7", program_.Path(), prompter));
    EXPECT_FALSE(settings);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].icon, platform::Icon::Critical);
    EXPECT_NE(prompter.shown[0].text.find("No private folder for the region files can be made in " +
                                          folder.string()),
              std::string::npos)
        << prompter.shown[0].text;
  }
  fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
}  // namespace programmer
