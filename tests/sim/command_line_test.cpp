// The ardv-sim command line and its control commands.
#include <gtest/gtest.h>

#include "raw_client.h"
#include "sim/command_line.h"
#include "sim/console_commands.h"
#include "sim/dorvane_model.h"

namespace sim {
namespace {

// Checks how text becomes settings and actions. The first tests parse whole argument lists into
// devices, service options and faults, and expect bad lists to throw. The console tests then start
// a real service with one device and run typed commands against it, comparing the text each
// returns with the state, the model or the replies of a raw client. Devices are named by id in
// both places, in decimal or hexadecimal.
TEST(CommandLine, DevicesAndOptions) {
  const auto line =
      parseCommandLine({"--device", "0x1A2B:13:1.6.1", "--device", "4294967295:5:2.0.9:40", "--silent",
                        "0x1a2b", "--dir", "/x", "--timeout-ms", "50", "--latency-ms", "7", "--trace",
                        "t.log", "--state-dir", "s", "--commands", "c"});
  ASSERT_EQ(line.devices.size(), 2u);
  EXPECT_EQ(line.devices[0].uniqueId, 0x1A2Bu);
  EXPECT_EQ(line.devices[0].productType, 13);
  EXPECT_EQ(line.devices[0].version, (std::array<std::uint8_t, 3>{1, 6, 1}));
  // The fourth field of a device is optional; without it the boot command is 23.
  EXPECT_EQ(line.devices[0].bootCommand, 23);
  // 4294967295 is the largest 32-bit id; one more is refused further down.
  EXPECT_EQ(line.devices[1].uniqueId, 0xFFFFFFFFu);
  EXPECT_EQ(line.devices[1].bootCommand, 40);
  EXPECT_EQ(line.silent, std::vector<std::uint32_t>{0x1A2B});
  EXPECT_EQ(line.service.directory, "/x");
  EXPECT_EQ(line.service.timeLimit.count(), 50);
  EXPECT_EQ(line.service.latency.count(), 7);
  EXPECT_EQ(line.service.traceFile, "t.log");
  EXPECT_EQ(line.service.stateDirectory, "s");
  EXPECT_EQ(line.commands, "c");
}

TEST(CommandLine, HelpAndVersionNeedNoDevice) {
  EXPECT_TRUE(parseCommandLine({"--help"}).help);
  EXPECT_TRUE(parseCommandLine({"--version"}).version);
  EXPECT_FALSE(parseCommandLine({"--device", "1:13:1.6.4"}).version);
}

TEST(CommandLine, InputFrequencyOfEachMeter) {
  // The first frequency comes before the device it names, so ids can only be matched once the
  // whole list has been read. The fields are Hz, swing and period in seconds; with Hz alone the
  // swing is 0.
  const auto line = parseCommandLine({"--frequency", "0x1A2C:300:50:120", "--device", "0x1A2B:13:1.6.1",
                                      "--device", "0x1A2C:13:1.5.5", "--frequency", "0x1A2B:42.5"});
  ASSERT_EQ(line.devices.size(), 2u);
  EXPECT_EQ(line.devices[0].input.hz, 42.5);
  EXPECT_EQ(line.devices[0].input.span, 0);
  EXPECT_EQ(line.devices[1].input.hz, 300);
  EXPECT_EQ(line.devices[1].input.span, 50);
  EXPECT_EQ(line.devices[1].input.periodSeconds, 120);
}

TEST(CommandLine, FaultsOfEachDevice) {
  const auto line = parseCommandLine({"--device", "0x1A2B:13:1.6.1", "--fault", "0x1A2B:silent-after:40",
                                      "--fault", "0x1A2B:stuck-eeprom:0x6B", "--fault",
                                      "6699:stuck-eeprom:12", "--fault", "0x1A2B:hang:3:1"});
  ASSERT_EQ(line.faults.size(), 4u);
  // Checks the id too: 6699 is 0x1A2B in decimal. An address of -1 means the fault has none, and a
  // last count of 0 means none was given.
  const auto is = [](const std::pair<std::uint32_t, Fault>& f, FaultKind kind, int after, int address,
                     int lasts) {
    return f.first == 0x1A2B && f.second.kind == kind && f.second.afterFrames == after &&
           f.second.address == address && f.second.forFrames == lasts;
  };
  EXPECT_TRUE(is(line.faults[0], FaultKind::SilentAfter, 40, -1, 0));
  EXPECT_TRUE(is(line.faults[1], FaultKind::StuckEeprom, 0, 0x6B, 0));
  EXPECT_TRUE(is(line.faults[2], FaultKind::StuckEeprom, 0, 12, 0));
  // Two numbers after a kind are the frames before the fault and the frames it lasts: 3, then 1.
  EXPECT_TRUE(is(line.faults[3], FaultKind::Hang, 3, -1, 1));
  // Each kind must come back from its own name, so names and parser cannot drift apart.
  for (FaultKind kind : {FaultKind::None, FaultKind::SilentAfter, FaultKind::UnplugAfter, FaultKind::Garbled,
                         FaultKind::Short, FaultKind::Hang, FaultKind::StuckEeprom}) {
    EXPECT_EQ(parseFaultKind(faultKindName(kind)), kind) << faultKindName(kind);
  }
}

TEST(CommandLine, RefusesBadInputWithAReason) {
  // Each list breaks one rule, and where a device is needed the rest is valid, so the refusal
  // comes from that rule. A swing may not exceed the frequency: 100 - 101 would reach -1 Hz.
  // EEPROM addresses end at 255, and 0x1 is the same id as 1.
  const std::vector<std::vector<std::string>> bad = {
      {"--device", "1:13"},                                   // no version
      {"--device", "1:256:1.0.0"},                            // type above a byte
      {"--device", "0x1G:13:1.0.0"},                          // not hexadecimal
      {"--device", "4294967296:13:1.0.0"},                    // above 32 bits
      {"--device", "1:13:1.0"},                               // two version numbers
      {"--device", "1:13:1.0.0", "--device", "0x1:5:1.0.0"},  // same id twice
      {"--device", "1:13:1.0.0", "--silent", "2"},            // silent names no device
      {"--timeout-ms", "-5"},
      {"--timeout-ms"},
      {"--frobnicate", "1"},
      {"--device", "1:13:1.0.0", "--frequency", "2:100"},       // names no device
      {"--device", "1:13:1.0.0", "--frequency", "1"},           // no frequency
      {"--device", "1:13:1.0.0", "--frequency", "1:abc"},       // not a number
      {"--device", "1:13:1.0.0", "--frequency", "1:-3"},        // negative
      {"--device", "1:13:1.0.0", "--frequency", "1:nan"},       // not finite
      {"--device", "1:13:1.0.0", "--frequency", "1:100:101"},   // swings below 0 Hz
      {"--device", "1:13:1.0.0", "--frequency", "1:100:10:0"},  // no period
      {"--device", "1:13:1.0.0", "--frequency", "1:100:10:60:9"},
      {"--device", "1:13:1.0.0", "--fault", "2:hang"},              // names no device
      {"--device", "1:13:1.0.0", "--fault", "1:melt"},              // no such fault
      {"--device", "1:13:1.0.0", "--fault", "1"},                   // no kind
      {"--device", "1:13:1.0.0", "--fault", "1:stuck-eeprom"},      // no address
      {"--device", "1:13:1.0.0", "--fault", "1:stuck-eeprom:256"},  // past the EEPROM
      {"--device", "1:13:1.0.0", "--fault", "1:silent-after:-1"},   // negative count
      {"--device", "1:13:1.0.0", "--fault", "1:none:3"},            // none takes no number
      {"--device", "1:13:1.0.0", "--fault", "1:short:2:3:4"},       // three counts
      {"--device", "1:13:1.0.0", "--fault", "1:stuck-eeprom:1:2"},  // one address only
  };
  for (const auto& arguments : bad) {
    // Prints the arguments, since the loop gives no other hint which list was accepted.
    EXPECT_THROW(parseCommandLine(arguments), std::invalid_argument) << ::testing::PrintToString(arguments);
  }
}

TEST(ConsoleCommands, UnplugPlugSilentListAndErrors) {
  testing::TempDir dir;
  ServiceOptions options;
  options.directory = dir.path();
  Service service(options);
  const std::vector<DeviceSpec> devices{{0x1A2B, 13, {1, 6, 1}}};
  service.addDevice(devices[0]);
  service.start();
  EXPECT_EQ(runConsoleCommand(service, devices, "unplug 0x1A2B").output, "00001A2B unplugged\n");
  EXPECT_EQ(service.state(0x1A2B), DeviceState::Unplugged);
  // Extra spaces are ignored, and a decimal id is answered in the same eight-digit hexadecimal
  // form.
  EXPECT_EQ(runConsoleCommand(service, devices, "  plug   6699 ").output, "00001A2B firmware\n");
  EXPECT_EQ(runConsoleCommand(service, devices, "silent 0x1A2B on").output, "00001A2B silent on\n");
  EXPECT_EQ(runConsoleCommand(service, devices, "list").output, "00001A2B type 13 firmware\n");
  EXPECT_EQ(runConsoleCommand(service, devices, "frequency 0x1A2B 300:20").output,
            "00001A2B input 300:20 Hz\n");
  double hz = 0;
  // The answer text alone would not prove the change, so the value is read from the model. The
  // cast to a reference throws if the device has another kind of model.
  service.withModel(0x1A2B, [&](Model* model) { hz = dynamic_cast<DorvaneModel&>(*model).input().hz; });
  EXPECT_EQ(hz, 300);
  EXPECT_TRUE(runConsoleCommand(service, devices, "quit").quit);
  // Covers unknown ids, missing or bad arguments and an unknown command. 0x100 is 256, one past
  // the last EEPROM address.
  for (const char* wrong : {"unplug 0x99", "plug", "silent 0x1A2B maybe", "reboot", "frequency 0x1A2B fast",
                            "frequency 0x99 100", "fault 0x1A2B melt", "fault 0x1A2B stuck-eeprom",
                            "fault 0x1A2B stuck-eeprom 0x100", "fault 0x99 hang", "fault 0x1A2B"}) {
    // rfind from position 0 can match only at the start, so this asks whether the output begins
    // with "error: ". A bad command is answered with text, not an exception.
    EXPECT_EQ(runConsoleCommand(service, devices, wrong).output.rfind("error: ", 0), 0u) << wrong;
  }
}

TEST(ConsoleCommands, FaultSetsAndClearsADevicesFault) {
  testing::TempDir dir;
  ServiceOptions options;
  options.directory = dir.path();
  options.timeLimit = std::chrono::milliseconds(20);
  Service service(options);
  const std::vector<DeviceSpec> devices{{0x1A2B, 13, {1, 6, 1}}};
  service.addDevice(devices[0]);
  service.start();
  const Bytes version{0xF0, 0, 0, 0, 0, 0, 0, 0, 0};
  testing::RawClient client(service.socketPath(0x1A2B, DeviceState::Firmware));
  // The count starts when the fault is set: the first request after it is answered, the second is
  // not.
  EXPECT_EQ(runConsoleCommand(service, devices, "fault 0x1A2B silent-after 1").output,
            "00001A2B fault silent-after 1\n");
  client.write(version);
  EXPECT_EQ(client.read(5)->size(), 5u) << "one frame goes through";
  client.write(version);
  // Silence reads as an empty buffer, not as a missing value.
  EXPECT_EQ(client.read(5), Bytes{}) << "then the device is silent";
  // Clearing the fault works on the open connection: the same client gets its five bytes again
  // without reconnecting.
  EXPECT_EQ(runConsoleCommand(service, devices, "fault 0x1A2B none").output, "00001A2B fault none\n");
  client.write(version);
  EXPECT_EQ(client.read(5)->size(), 5u);
}

}  // namespace
}  // namespace sim
