// One owner per meter from the command line: a meter that another program
// holds (another dorvane-cli, here a monitor started as a process of its own)
// is not touched: exit 5, the holder named, no request sent to it; `list`
// shows it in use without asking it; killed with -9, the holder lets it go.
// A holder in this test's own process stands for dorvane where only the
// command line's side is looked at.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/meter_lock.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/cli_process.h"

namespace cli::testing {
namespace {

class MeterOwner : public CliFixture {
 protected:
  MeterOwner() { EXPECT_EQ(Run({"save", "--id", "0x1A2B", file()}).status, 0); }

  std::string file() const { return (folder() / "settings.json").string(); }
  std::vector<std::string> Frames() const { return transfers(kMeter164, 'W'); }

  // Waits until the monitor holds the meter's lock and has printed its
  // first sample: its own scan (version requests) is over then.
  static bool HeldBy(const CliProcess& monitor) {
    for (int i = 0; i < 400; ++i) {
      const auto holder = platform::MeterInUse(kMeter164);
      if (holder && holder->processId == monitor.pid() && !monitor.out().empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The frames from `from` on that start with `code` ("FF ": an EEPROM
  // write; "F0 ": a version request).
  static std::size_t Counted(const std::vector<std::string>& frames, std::size_t from, const char* code) {
    std::size_t count = 0;
    for (std::size_t i = from; i < frames.size(); ++i) count += frames[i].rfind(code, 0) == 0 ? 1 : 0;
    return count;
  }
  static std::size_t Writes(const std::vector<std::string>& frames, std::size_t from) {
    return Counted(frames, from, "FF ");
  }
  static std::size_t VersionRequests(const std::vector<std::string>& frames, std::size_t from) {
    return Counted(frames, from, "F0 ");
  }
};

TEST_F(MeterOwner, AMeterHeldByAnotherProgramIsLeftAloneWithExit5) {
  const auto lock = platform::MeterLock::Take(kMeter164, "dorvane");
  ASSERT_TRUE(lock.held());
  const auto eeprom = service().memory(kMeter164).eeprom;
  const auto framesBefore = Frames().size();
  const std::string holder = "dorvane (process " + std::to_string(getpid()) + ")";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"restore", "--id", "0x1A2B", file(), "--yes"},
        std::vector<std::string>{"read", "--id", "0x1A2B"},
        std::vector<std::string>{"factory-values", "--id", "0x1A2B", "--yes"}}) {
    SCOPED_TRACE(command[0]);
    const auto result = Run(command);
    EXPECT_EQ(result.status, 5);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "dorvane-cli: the meter 0x00001A2B is in use by " + holder +
                  "; nothing was sent to it. Let that program finish or disconnect from the meter, then "
                  "try again\n");
  }
  EXPECT_EQ(Frames().size(), framesBefore) << "a request reached the meter";
  EXPECT_EQ(service().memory(kMeter164).eeprom, eeprom);
  EXPECT_FALSE(std::filesystem::exists(logFile()));
  // The other meter is free.
  EXPECT_EQ(Run({"read", "--id", "0x2C3D"}).status, 0);
}

TEST_F(MeterOwner, ListShowsAMeterInUseWithoutAskingIt) {
  CliProcess monitor(folder(), {"monitor", "--id", "0x1A2B", "--interval", "0.2"});
  ASSERT_TRUE(HeldBy(monitor)) << monitor.err();
  const auto framesBefore = Frames().size();
  const auto text = Run({"list"});
  EXPECT_EQ(text.status, 0);
  const std::string pid = std::to_string(monitor.pid());
  EXPECT_EQ(text.out,
            "0x00002C3D  Dorvane (13) 1.52\n0x80000009  k-Vane (18) 2.03\n"
            "0x00001A2B  Dorvane 00001A2B \xE2\x80\x94 in use by dorvane-cli (process " +
                pid + ")\n");
  const auto json = nlohmann::json::parse(Run({"list", "--json"}).out);
  ASSERT_EQ(json.size(), 3u);
  EXPECT_TRUE(json[0]["in_use_by"].is_null());
  EXPECT_EQ(json[2]["id"], kMeter164);
  EXPECT_EQ(json[2]["in_use_by"],
            (nlohmann::json{{"program", "dorvane-cli"}, {"process_id", monitor.pid()}}));
  EXPECT_TRUE(json[2]["firmware"].is_null());
  // Without --id, the one free Dorvane is not "the one that answers".
  const auto chosen = Run({"read"});
  EXPECT_EQ(chosen.status, 3);
  EXPECT_NE(chosen.err.find("0x00001A2B in use by dorvane-cli"), std::string::npos) << chosen.err;
  // The monitor's reads go on; nobody asked the meter for its version.
  EXPECT_EQ(VersionRequests(Frames(), framesBefore), 0u);
}

TEST_F(MeterOwner, TwoCommandLinesAtOnceAndAHolderKilledWithSignal9) {
  // The first dorvane-cli monitors the meter until it is killed.
  CliProcess monitor(folder(), {"monitor", "--id", "0x1A2B", "--interval", "0.2"});
  ASSERT_GT(monitor.pid(), 0);
  ASSERT_TRUE(HeldBy(monitor)) << monitor.err();
  const auto eeprom = service().memory(kMeter164).eeprom;
  const auto framesBefore = Frames().size();

  const auto second = Run({"restore", "--id", "0x1A2B", file(), "--yes"});
  EXPECT_EQ(second.status, 5);
  EXPECT_NE(second.err.find("is in use by dorvane-cli (process " + std::to_string(monitor.pid()) + ")"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(Writes(Frames(), framesBefore), 0u);
  EXPECT_EQ(service().memory(kMeter164).eeprom, eeprom);

  monitor.Kill();
  EXPECT_FALSE(platform::MeterInUse(kMeter164).has_value());
  const auto after = Run({"restore", "--id", "0x1A2B", file(), "--yes"});
  EXPECT_EQ(after.status, 0) << after.err;
}

}  // namespace
}  // namespace cli::testing
