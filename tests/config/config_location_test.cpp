// Where config.xml is read and written: beside a program the user may write,
// as ever; the user's copy under $XDG_CONFIG_HOME/dorvane for an installed,
// read-only program folder.
#include "config/config_location.h"

#include <gtest/gtest.h>

#include <iterator>

#include "platform/testing/scoped_environment.h"
#include "platform/user_folders.h"
#include "tests/config/temp_folder.h"

namespace config {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;
using testing::TempFolder;

// English is the sole section here, with one message, maintenance off and no language set. "Metric
// units" is absent, so the tests below use that key whenever they need a lookup that has to write.
constexpr const char* kShipped = R"(<?xml version="1.0" encoding="UTF-8"?>
<Dorvane>
  <MESSAGES>
    <Langue NOM="English">
      <Message><Cle>Missing Dorvane</Cle><Texte>Missing Dorvane</Texte></Message>
    </Langue>
  </MESSAGES>
  <Configuration><Maintenance>False</Maintenance></Configuration>
</Dorvane>
)";

// Two separate folders stand for the two places: program_ holds the shipped file, and home_ holds
// a configuration folder that is named in the environment but not yet made.
class ConfigLocationTest : public ::testing::Test {
 protected:
  // config.xml goes in before the write permission is taken away; the other way round an ordinary
  // user could not create it.
  void SetUp() override {
    shipped_ = program_.Write("config.xml", kShipped);
    env_.Set("XDG_CONFIG_HOME", (home_.Path() / "config").string());
    // The program folder as an installed one: nobody but root may write it.
    fs::permissions(program_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  }
  // Runs before the members are destroyed, so program_ is writable again when its contents are
  // removed. Without it an ordinary user could not delete config.xml.
  void TearDown() override { fs::permissions(program_.Path(), fs::perms::owner_all); }

  fs::path UserCopy() const { return home_.Path() / "config" / "dorvane" / "config.xml"; }
  // The flag is passed in as false, so the outcome does not hinge on the mode bits, which do not
  // bind root.
  ConfigFile Installed() const { return ConfigFor(program_.Path(), /*programFolderWritable=*/false); }

  TempFolder program_, home_;
  fs::path shipped_;
  platform::fakes::ScopedEnvironment env_;
};

TEST_F(ConfigLocationTest, ReadingAloneLeavesEveryFileAsItWas) {
  const auto file = Installed();
  // Path() already names the user's copy although no such file exists yet; the values below come
  // from the shipped file.
  EXPECT_EQ(file.Path(), UserCopy());
  EXPECT_EQ(file.LookupMessage("English", "Missing Dorvane"), "Missing Dorvane");
  EXPECT_FALSE(file.IsMaintenanceMode());
  EXPECT_EQ(file.Language(), "English");
  EXPECT_FALSE(fs::exists(UserCopy()));
  EXPECT_EQ(ReadAll(shipped_), kShipped);
}

TEST_F(ConfigLocationTest, FirstWriteMakesTheUserCopyFromTheShippedOne) {
  const auto file = Installed();
  // The missing key is answered with itself and also stored, and that store is the write which
  // creates the copy.
  EXPECT_EQ(file.LookupMessage("English", "Metric units"), "Metric units");
  ASSERT_TRUE(fs::exists(UserCopy()));
  EXPECT_EQ(ReadAll(shipped_), kShipped);
  const auto copy = ReadAll(UserCopy());
  // This key was never looked up here, so finding it shows that the copy began with the shipped
  // contents and not as an empty file.
  EXPECT_NE(copy.find("<Cle>Missing Dorvane</Cle>"), std::string::npos);
  EXPECT_NE(copy.find("<Cle>Metric units</Cle>"), std::string::npos);
  // Nothing was made beside the shipped file, not even a temporary one.
  EXPECT_EQ(std::distance(fs::directory_iterator(program_.Path()), fs::directory_iterator()), 1);
}

TEST_F(ConfigLocationTest, TheUserCopyIsReadFirstOnceItExists) {
  fs::create_directories(UserCopy().parent_path());
  std::string edited = kShipped;
  // The first "False" in the text is the Maintenance value, and 5 is its length.
  edited.replace(edited.find("False"), 5, "True");
  TempFolder::WriteTo(UserCopy(), edited);
  EXPECT_TRUE(Installed().IsMaintenanceMode());
  // Every Installed() builds a new ConfigFile, so French is read back from disk. Maintenance mode
  // must still be on afterwards: a write that started again from the shipped file would have
  // turned it off.
  EXPECT_TRUE(Installed().SetLanguage("French"));
  EXPECT_EQ(Installed().Language(), "French");
  EXPECT_TRUE(Installed().IsMaintenanceMode());
  EXPECT_EQ(ReadAll(shipped_), kShipped);
}

TEST_F(ConfigLocationTest, AWritableProgramFolderKeepsItsOwnFile) {
  fs::permissions(program_.Path(), fs::perms::owner_all);
  const auto file = ConfigFor(program_.Path());
  EXPECT_EQ(file.Path(), shipped_);
  EXPECT_EQ(file.LookupMessage("English", "Metric units"), "Metric units");
  EXPECT_NE(ReadAll(shipped_).find("<Cle>Metric units</Cle>"), std::string::npos);
  EXPECT_FALSE(fs::exists(home_.Path() / "config"));
}

TEST(UserFoldersTest, RelativeOrEmptyVariablesFallBackToTheHomeFolder) {
  TempFolder home;
  platform::fakes::ScopedEnvironment env;
  env.Set("HOME", home.Path().string());
  env.Set("XDG_CONFIG_HOME", "relative/config");
  env.Set("XDG_DATA_HOME", "");
  env.Set("XDG_STATE_HOME", std::nullopt);
  EXPECT_EQ(platform::ConfigHome(), home.Path() / ".config");
  EXPECT_EQ(platform::DataHome(), home.Path() / ".local/share");
  EXPECT_EQ(platform::StateHome(), home.Path() / ".local/state");
  EXPECT_EQ(UserConfigPath(), home.Path() / ".config/dorvane/config.xml");
  // An absolute path is taken as it stands. The same function answered with the home folder a
  // moment ago, so the variable is read at each call and not remembered.
  env.Set("XDG_STATE_HOME", "/var/tmp/state");
  EXPECT_EQ(platform::StateHome(), fs::path("/var/tmp/state"));
}

}  // namespace
}  // namespace config
