// The user's folders by the XDG base-directory rules.
#include "platform/user_folders.h"
#include "platform/testing/scoped_variable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

using platform::fakes::ScopedVariable;

// base is the XDG folder itself and program the same folder with the program's own subfolder.
// fallback has no leading slash, because joining an absolute path with / would drop the home
// folder.
struct Folder {
  const char* variable;
  std::function<std::filesystem::path()> base;
  std::function<std::filesystem::path()> program;
  const char* fallback;  // under the home folder
};

struct Setting {
  std::optional<std::string> value;
  bool taken;  // the value names the folder
};

TEST(UserFolders, FollowTheVariableWhenAbsoluteElseTheStandardFolder) {
  // A fixed home makes the expected fallback the same under whatever account runs the test.
  const ScopedVariable home("HOME", "/home/tech");
  for (const auto& folder :
       {Folder{"XDG_DATA_HOME", platform::DataHome, platform::UserDataFolder, ".local/share"},
        Folder{"XDG_STATE_HOME", platform::StateHome, platform::UserStateFolder, ".local/state"},
        Folder{"XDG_CONFIG_HOME", platform::ConfigHome, platform::UserConfigFolder, ".config"}}) {
    // A relative value is ignored like an unset one, as the XDG rules ask, so just the absolute
    // path moves the folder.
    for (const auto& setting : {Setting{"/srv/xdg", true}, Setting{std::nullopt, false}, Setting{"", false},
                                Setting{"relative/xdg", false}}) {
      const ScopedVariable variable(folder.variable, setting.value);
      const std::filesystem::path expected = setting.taken
                                                 ? std::filesystem::path("/srv/xdg")
                                                 : std::filesystem::path("/home/tech") / folder.fallback;
      EXPECT_EQ(folder.base(), expected) << folder.variable << "=" << setting.value.value_or("(unset)");
      EXPECT_EQ(folder.program(), expected / "dorvane") << folder.variable;
    }
  }
}

TEST(UserFolders, WithoutHomeTheAccountsHomeFolder) {
  // Both variables are unset: a data folder set in the tester's environment would win and hide the
  // fallback checked at the end.
  const ScopedVariable home("HOME", std::nullopt);
  const ScopedVariable data("XDG_DATA_HOME", std::nullopt);
  const auto account = platform::HomeFolder();
  if (account.empty()) GTEST_SKIP() << "this account has no home folder";
  EXPECT_TRUE(account.is_absolute());
  EXPECT_EQ(platform::DataHome(), account / ".local/share");
}

}  // namespace
