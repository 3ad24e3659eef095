// A meter that stops answering, or is unplugged, in the middle of a command:
// the command fails with exit 1 and the program's "Missing Dorvane" text,
// and nothing half-done is printed as a result.
#include <gtest/gtest.h>

#include "tests/cli/cli_fixture.h"

namespace cli::testing {
namespace {

// Passes every call on; after `opens` opens of devices, makes the meter go
// silent or unplugs it through the simulator, as a pulled cable would.
class FaultAfterOpens : public meter::LinkLibrary {
 public:
  FaultAfterOpens(meter::LinkLibrary& link, sim::Service& service, std::uint32_t id, int opens, bool unplug)
      : link_(link), service_(service), id_(id), opens_(opens), unplug_(unplug) {}

  std::int32_t USB_GetDeviceCount() override { return link_.USB_GetDeviceCount(); }
  std::int32_t USB_GetDeviceUniqueID(std::int32_t position) override {
    return link_.USB_GetDeviceUniqueID(position);
  }
  ardv::Handle USB_OpenDevice(std::int32_t uniqueId) override {
    if (opens_-- == 0) unplug_ ? service_.unplug(id_) : service_.setSilent(id_, true);
    return link_.USB_OpenDevice(uniqueId);
  }
  ardv::Handle USB_OpenControlFile() override { return link_.USB_OpenControlFile(); }

 private:
  meter::LinkLibrary& link_;
  sim::Service& service_;
  std::uint32_t id_;
  int opens_;
  bool unplug_;
};

class MeterFaults : public CliFixture {
 protected:
  RunResult RunWithFault(const std::vector<std::string>& arguments, int opens, bool unplug) {
    FaultAfterOpens link(this->link(), service(), kMeter164, opens, unplug);
    std::istringstream in;
    std::ostringstream out, err;
    Environment environment{
        {in, out, err, false, false}, link, clock, configFile(), logFile(), backupsFolder(), DORVANE_OUT_DIR};
    RunResult result;
    result.status = cli::Run(arguments, environment);
    result.out = out.str();
    result.err = err.str();
    return result;
  }
};

// The scan opens each of the three devices twice; a block read opens the
// meter twice per byte.
constexpr int kScanOpens = 6;

TEST_F(MeterFaults, SilentOrUnpluggedDuringTheBlockReadFailsWithMissingDorvane) {
  for (const bool unplug : {false, true}) {
    SCOPED_TRACE(unplug ? "unplugged" : "silent");
    if (unplug) service().setSilent(kMeter164, false);
    const auto result = RunWithFault({"read", "--id", "0x1A2B"}, kScanOpens + 2 * 40, unplug);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(
        result.err,
        "dorvane-cli: Missing Dorvane: the meter 0x00001A2B stopped answering while reading its settings; "
        "check its cable and power, then try again\n");
  }
}

TEST_F(MeterFaults, SilentDuringTheLiveValuesFailsAndPrintsNothing) {
  const int blockOpens = 2 * 187;
  const auto result = RunWithFault({"read", "--id", "0x1A2B", "--json"}, kScanOpens + blockOpens + 10, false);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("stopped answering while reading its live values"), std::string::npos)
      << result.err;
}

// A garbled or a short reply to a live-value request is no value: read and
// monitor end with exit 1, say that the reply was not understood, and print
// no value. The fault starts after the scan's probe and the block read, so
// the first live-value request meets it.
TEST_F(MeterFaults, AGarbledOrShortLiveValueReplyEndsReadAndMonitorWithExit1) {
  constexpr int kProbeAndBlock = 1 + 187;
  const std::vector<std::vector<std::string>> commands = {
      {"read", "--id", "0x1A2B"},
      {"read", "--id", "0x1A2B", "--json"},
      {"monitor", "--id", "0x1A2B", "--count", "2", "--csv", "-"},
  };
  for (const auto kind : {sim::FaultKind::Garbled, sim::FaultKind::Short}) {
    for (const auto& command : commands) {
      SCOPED_TRACE(std::string(sim::faultKindName(kind)) + " " + command[0] + " " + command.back());
      service().setFault(kMeter164, {kind, kProbeAndBlock});
      const auto result = Run(command);
      service().clearFaults(kMeter164);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_NE(
          result.err.find("the meter 0x00001A2B gave a reply that was not understood while reading its live "
                          "values"),
          std::string::npos)
          << result.err;
    }
  }
}

TEST_F(MeterFaults, ASilentOrUnpluggedMeterIsNoSuchMeter) {
  service().setSilent(kMeter164, true);
  EXPECT_EQ(Run({"read", "--id", "0x1A2B"}).status, 3);
  service().setSilent(kMeter164, false);
  service().unplug(kMeter164);
  const auto result = Run({"monitor", "--id", "0x1A2B", "--count", "1"});
  EXPECT_EQ(result.status, 3);
  // The other meter is then the only one, and answers without --id.
  EXPECT_EQ(Run({"read"}).status, 0);
}

TEST_F(MeterFaults, ListLeavesOutASilentDeviceAndListsNothingWithoutDevices) {
  service().setSilent(kMeter152, true);
  const auto some = Run({"list"});
  EXPECT_EQ(some.status, 0);
  EXPECT_EQ(some.out, "0x00001A2B  Dorvane (13) 1.64\n0x80000009  k-Vane (18) 2.03\n");
  for (auto id : {kMeter164, kMeter152, kVane}) service().unplug(id);
  const auto none = Run({"list", "--json"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "[]\n");
  const auto text = Run({"list"});
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "dorvane-cli: no device answers\n");
}

}  // namespace
}  // namespace cli::testing
