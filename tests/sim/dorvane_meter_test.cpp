// The simulated Dorvane meter through the real link library: its factory
// block, reads and writes of the block, live values and output, the volume
// totaliser, calibration by capture, its state kept between runs, and other
// products that answer nothing but the version request.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "meter/multiusb.h"
#include "platform/testing/scripted_prompter.h"
#include "platform/testing/test_clock.h"
#include "raw_client.h"
#include "sim/dorvane_model.h"
#include "sim/service.h"
#include "tests/link/scratch_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::uint32_t kMeter = 0x1A2B;     // firmware 1.61
constexpr std::uint32_t kOldMeter = 0x1A2C;  // firmware 1.55
constexpr std::uint32_t kVane = 0x2C00;      // another product of the family

float SingleIn(const Bytes& bytes, std::size_t at) {
  float value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}
int WordIn(const Bytes& bytes, std::size_t at) {
  return static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8);
}
std::int32_t LongIn(const Bytes& bytes, std::size_t at) {
  return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                   static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}
std::string TextIn(const Bytes& bytes, std::size_t at, std::size_t length) {
  return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
}

class DorvaneMeter : public ::testing::Test {
 protected:
  DorvaneMeter() { Start(); }

  void Start() {
    sim::ServiceOptions options;
    options.directory = devices_.path();
    options.timeLimit = 50ms;
    options.clock = &clock_;
    options.stateDirectory = state_.path();
    service_ = std::make_unique<sim::Service>(options);
    service_->addDevice({kMeter, 13, {1, 6, 1}});
    service_->addDevice({kOldMeter, 13, {1, 5, 5}});
    service_->addDevice({kVane, 5, {2, 1, 0}});
    service_->start();
  }
  // Stopping saves every EEPROM that changed; a new service reads them back.
  void Restart() {
    service_.reset();
    Start();
  }

  // One command cycle on `id`, with any earlier time-out forgotten.
  Bytes Command(std::uint32_t id, const std::vector<int>& frame, int replyLength) {
    session_.UsbId = static_cast<std::int32_t>(id);
    session_.TimeOut = false;
    return usb_.Exchange(frame, replyLength, "Missing Dorvane");
  }
  std::uint8_t LitEEprom(int address, std::uint32_t id = kMeter) {
    return Command(id, {0xFE, address & 0xFF, address >> 8, 0, 0, 0, 0, 0, 0}, 2)[1];
  }
  void EcritEEprom(int address, int value, std::uint32_t id = kMeter) {
    Command(id, {0xFF, address, value, 0, 0, 0, 0, 0, 0}, 2);
  }
  void WriteSingle(int address, float value, std::uint32_t id = kMeter) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    for (int i = 0; i < 4; ++i) EcritEEprom(address + i, bytes[i], id);
  }
  Bytes Block(std::uint32_t id = kMeter) {
    Bytes block;
    for (int address = 0; address <= 256; ++address) block.push_back(LitEEprom(address, id));
    return block;
  }
  Bytes Variables(std::uint32_t id = kMeter) {
    Bytes vars;
    for (int index = 0; index <= 46; ++index)
      vars.push_back(Command(id, {0xFB, index, 0, 0, 0, 0, 0, 0, 0}, 2)[1]);
    return vars;
  }
  // Output value bytes 3 then 2, as the screens read them.
  int Output(std::uint32_t id = kMeter) {
    const int high = Command(id, {0xFC, 3, 0, 0, 0, 0, 0, 0, 0}, 2)[1];
    const int low = Command(id, {0xFC, 2, 0, 0, 0, 0, 0, 0, 0}, 2)[1];
    return static_cast<std::int16_t>(high << 8 | low);
  }
  float Volume() { return SingleIn(Command(kMeter, {0xF2, 0, 0, 0, 0, 0, 0, 0, 0}, 5), 1); }
  void Reset(std::uint32_t id = kMeter) {
    session_.UsbId = static_cast<std::int32_t>(id);
    usb_.SendOnly(std::vector<int>(12, 0), 12);
  }
  Bytes Calibration(int function, int points = 0, int hz = 0xFFFF) {
    const int length = function <= 2 ? 2 : 3;
    return Command(kMeter, {6, function, points & 0xFF, points >> 8, hz & 0xFF, hz >> 8, 0, 0, 0}, length);
  }

  // The clock moves on the service's thread, between two of its frames.
  void Advance(std::chrono::milliseconds by) {
    service_->withModel(kMeter, [&](sim::Model*) { clock_.advance(by); });
  }
  void SetInput(std::uint32_t id, double hz, double span = 0, double period = 600) {
    service_->withModel(id, [&](sim::Model* model) {
      auto* meter = dynamic_cast<sim::DorvaneModel*>(model);
      ASSERT_NE(meter, nullptr);
      sim::InputSignal input;
      input.hz = hz;
      input.span = span;
      input.periodSeconds = period;
      meter->setInput(input);
    });
  }

  ardv::testing::ScratchDeviceDir devices_;
  sim::testing::TempDir state_;
  platform::fakes::TestClock clock_;
  std::unique_ptr<sim::Service> service_;
  meter::LoadedLinkLibrary link_{DORVANE_OUT_DIR};
  meter::SessionState session_;
  platform::fakes::ScriptedPrompter prompter_;
  meter::Multiusb usb_{session_, prompter_,
                       [](auto&, auto&, auto&) { return std::string("Missing Dorvane"); }, link_};
};

TEST_F(DorvaneMeter, FactoryBlockHoldsAWholeCalibrationAndTheDeviceIdentity) {
  const Bytes block = Block();
  ASSERT_FALSE(session_.TimeOut);
  struct Single {
    std::size_t at;
    float value;
  };
  for (const Single& s : std::vector<Single>{{200, 60},
                                             {204, 0},
                                             {43, 49.7f},
                                             {47, 270},
                                             {51, 533.5f},
                                             {16, 50},
                                             {55, 25},
                                             {59, 5},
                                             {82, 10},
                                             {127, 50},
                                             {77, 2},
                                             {100, 1},
                                             {107, 1},
                                             {113, 1},
                                             {119, 60},
                                             {123, 0}}) {
    EXPECT_EQ(SingleIn(block, s.at), s.value) << "single at " << s.at;
  }
  struct Word {
    std::size_t at;
    int value;
  };
  for (const Word& w : std::vector<Word>{{37, 100},
                                         {39, 500},
                                         {41, 950},
                                         {20, 350},
                                         {22, 2},
                                         {24, 0},
                                         {26, 0},
                                         {28, 10},
                                         {75, 400},
                                         {98, 10},
                                         {105, 5},
                                         {111, 0},
                                         {117, 0},
                                         {208, 0}}) {
    EXPECT_EQ(WordIn(block, w.at), w.value) << "word at " << w.at;
  }
  struct Byte {
    std::size_t at;
    int value;
  };
  for (const Byte& b : std::vector<Byte>{{132, 20},
                                         {31, 50},
                                         {34, 150},
                                         {131, 2},
                                         {30, 4},
                                         {33, 8},
                                         {36, 12},
                                         {81, 16},
                                         {73, 0x61},
                                         {74, 1},
                                         {104, 0},
                                         {210, 0},
                                         {211, 0},
                                         {212, 1},
                                         {249, 1},
                                         {133, 0},
                                         {134, 0},
                                         {256, 0xFF}}) {
    EXPECT_EQ(block[b.at], b.value) << "byte " << b.at;
  }
  EXPECT_EQ(LongIn(block, 65), static_cast<std::int32_t>(kMeter)) << "serial number";
  EXPECT_EQ(LongIn(block, 69), 1736933400) << "15 January 2025 09:30:00";
  EXPECT_EQ(LongIn(block, 250), 1736933400);
  EXPECT_EQ(LongIn(block, 94), 1000) << "one pulse per gallon";
  EXPECT_EQ(TextIn(block, 213, 8), "VALVE-US");
  EXPECT_EQ(TextIn(block, 221, 28), "Globe valve 1.5 in, Cv 25   ");
  // The segments' gains and offsets follow from the three points.
  EXPECT_NEAR(SingleIn(block, 0), 400 / 220.3, 1e-5);
  EXPECT_NEAR(SingleIn(block, 4), 100 - 400 / 220.3 * 49.7, 1e-3);
  EXPECT_NEAR(SingleIn(block, 8), 450 / 263.5, 1e-5);
  EXPECT_NEAR(SingleIn(block, 12), 500 - 450 / 263.5 * 270, 1e-3);

  const Bytes old = Block(kOldMeter);
  EXPECT_EQ(old[73], 0x55) << "firmware 1.55";
  EXPECT_EQ(LongIn(old, 65), static_cast<std::int32_t>(kOldMeter));
}

TEST_F(DorvaneMeter, WritesStayThroughAResetAndFactoryValuesRestoreTheBlock) {
  const struct {
    int address, value;
  } writes[] = {{31, 60}, {65, 0x39}, {66, 0x30}, {67, 0}, {68, 0}, {213, 'X'}, {253, 0x12}, {255, 0x00}};
  for (const auto& w : writes) EcritEEprom(w.address, w.value);
  EcritEEprom(73, 0x99);  // the firmware keeps its own version
  Reset();
  for (const auto& w : writes) EXPECT_EQ(LitEEprom(w.address), w.value) << "byte " << w.address;
  EXPECT_EQ(LitEEprom(73), 0x61);

  // "Factory Values": 0 into 63 and 64, then the reset.
  EcritEEprom(63, 0);
  EcritEEprom(64, 0);
  EXPECT_EQ(LitEEprom(31), 60) << "nothing happens before the reset";
  Reset();
  const Bytes block = Block();
  EXPECT_EQ(block[31], 50);
  EXPECT_EQ(TextIn(block, 213, 8), "VALVE-US");
  EXPECT_NE(block[63] | block[64], 0);
  EXPECT_EQ(LongIn(block, 65), 0x3039) << "the serial number stays";
  EXPECT_EQ(block[253], 0x12) << "so does the volume reset stamp";
  EXPECT_EQ(block[255], 0x00) << "the bootloader's run-mode byte is not the block's";
}

TEST_F(DorvaneMeter, LiveVariablesAndOutputFollowTheInputFrequency) {
  struct Case {
    double hz;
    int band, pulses, segment, output;
  };
  // Bands: 20, 50, 150 and 400 Hz; curve points 100, 500, 950 at 49.7, 270, 533.5 Hz.
  const Case cases[] = {
      {3, 4, 2, 0, 0},       // below the very low cut-off and the minimum frequency: no flow
      {30, 0, 4, 0, 64},     // low segment, below its first point
      {49.7, 0, 4, 0, 100},  // the low point
      {120, 1, 8, 0, 228},    {270, 2, 12, 1, 500},   // the middle point starts the high segment
      {533.5, 3, 16, 1, 950}, {700, 3, 16, 1, 1000},  // beyond the range the output stays at 20 mA
  };
  for (const Case& c : cases) {
    SetInput(kMeter, c.hz);
    const Bytes vars = Variables();
    EXPECT_FLOAT_EQ(SingleIn(vars, 36), static_cast<float>(c.hz)) << c.hz << " Hz";
    EXPECT_FLOAT_EQ(SingleIn(vars, 40), 1.0f) << c.hz << " Hz";
    EXPECT_EQ(vars[44], c.pulses) << c.hz << " Hz";
    EXPECT_EQ(vars[45], c.segment) << c.hz << " Hz";
    EXPECT_EQ(vars[46], c.band) << c.hz << " Hz";
    EXPECT_EQ(Output(), c.output) << c.hz << " Hz";
  }
  EXPECT_FALSE(session_.TimeOut);
}

TEST_F(DorvaneMeter, OutputSettingsOfTheFirmwareVersion) {
  // Gain ratio and zero adjust live at 113 and 117 from firmware 1.61 on, at
  // 100 and 208 before; each meter ignores the other's.
  SetInput(kMeter, 270);
  SetInput(kOldMeter, 270);
  WriteSingle(113, 1.5f, kMeter);
  WriteSingle(100, 1.5f, kOldMeter);
  EXPECT_EQ(Output(kMeter), 750);
  EXPECT_EQ(Output(kOldMeter), 750);
  WriteSingle(100, 0.5f, kMeter);
  WriteSingle(113, 0.5f, kOldMeter);
  EXPECT_EQ(Output(kMeter), 750);
  EXPECT_EQ(Output(kOldMeter), 750);
  EcritEEprom(117, 62, kMeter);  // about 1 mA
  EcritEEprom(208, 0xF6, kOldMeter);
  EcritEEprom(209, 0xFF, kOldMeter);  // −10 points
  EXPECT_EQ(Output(kMeter), 812);
  EXPECT_EQ(Output(kOldMeter), 740);
  EcritEEprom(22, 0, kMeter);  // 4-20 mA output switched off
  EXPECT_EQ(Output(kMeter), 0);
}

TEST_F(DorvaneMeter, DefaultOutputAfterTheDelayWithoutInput) {
  EcritEEprom(26, 0xF4);  // default output 500 points (12 mA)
  EcritEEprom(27, 0x01);
  SetInput(kMeter, 2);  // below the minimum input frequency of 5 Hz
  EXPECT_EQ(Output(), 0);
  Advance(9s);
  EXPECT_EQ(Output(), 0) << "the delay is 10 s";
  Advance(1s);
  EXPECT_EQ(Output(), 500);
  SetInput(kMeter, 270);
  EXPECT_EQ(Output(), 500) << "the middle point, measured again";
}

TEST_F(DorvaneMeter, VolumeCountsPointSecondsAndItsResetIsStamped) {
  SetInput(kMeter, 270);  // 500 points
  EXPECT_EQ(Volume(), 0);
  Advance(10s);
  EXPECT_FLOAT_EQ(Volume(), 5000);
  // RazVolume of 1 January 1970 00:00:10.
  EXPECT_EQ(Command(kMeter, {0xF1, 0, 0, 0, 0, 0x0A, 0, 0, 0}, 2), (Bytes{0xF1, 0}));
  EXPECT_EQ(Volume(), 0);
  EXPECT_EQ((Bytes{LitEEprom(250), LitEEprom(251), LitEEprom(252), LitEEprom(253)}), (Bytes{0x0A, 0, 0, 0}));
  Advance(4s);
  Reset();                 // the totaliser survives a reset
  SetInput(kMeter, 49.7);  // 100 points from here on
  Advance(3s);
  EXPECT_FLOAT_EQ(Volume(), 2300);
}

TEST_F(DorvaneMeter, ADriftingInputIsFollowedSecondBySecond) {
  // 270 ± 100 Hz over 40 s: a quarter period later the frequency is at its top.
  SetInput(kMeter, 270, 100, 40);
  Advance(10s);
  EXPECT_NEAR(SingleIn(Variables(), 36), 370, 1e-3);
  Advance(10s);
  EXPECT_NEAR(SingleIn(Variables(), 36), 270, 1e-3);
  Advance(20s);
  // Half the period above the middle point on the flatter high segment, half
  // below it on the low one: 500 points on average, less the difference of
  // the slopes times the mean swing (200/π Hz) over 20 s.
  const double low = 400 / 220.3, high = 450 / 263.5;
  EXPECT_NEAR(Volume(), 500 * 40 + (high - low) * 200 / std::numbers::pi * 20, 1.0);
}

TEST_F(DorvaneMeter, CalibrationCaptureStaysBusyWhileItAverages) {
  SetInput(kMeter, 300, 30, 12);
  // Middle point, 500 points, at the frequency the meter measures.
  EXPECT_EQ(Calibration(1, 500), (Bytes{6, 1}));
  EXPECT_EQ(Calibration(0xFE), (Bytes{6, 0xFE, 1}));
  Advance(2s);
  EXPECT_EQ(Calibration(0xFE)[2], 1);
  Advance(1s);
  EXPECT_EQ(Calibration(0xFE), (Bytes{6, 0xFE, 0}));
  // Low point at a typed 50 Hz: taken at once.
  Calibration(0, 120, 50);
  EXPECT_EQ(Calibration(0xFE)[2], 0);
  EXPECT_EQ(LitEEprom(37), 100) << "nothing stored before the write";
  EXPECT_EQ(Calibration(3), (Bytes{6, 3, 0}));

  const Bytes block = Block();
  EXPECT_EQ(WordIn(block, 37), 120);
  EXPECT_EQ(WordIn(block, 39), 500);
  EXPECT_EQ(WordIn(block, 41), 950) << "the high point was not taken";
  EXPECT_EQ(SingleIn(block, 43), 50);
  // The mean of 300 + 30 sin(2πt/12) over its first 3 s: 300 + 60/π.
  EXPECT_NEAR(SingleIn(block, 47), 300 + 60 / std::numbers::pi, 1e-3);
  EXPECT_EQ(SingleIn(block, 51), 533.5f);
  const double lowGain = 380 / (300 + 60 / std::numbers::pi - 50);
  EXPECT_NEAR(SingleIn(block, 0), lowGain, 1e-5);
  EXPECT_NEAR(SingleIn(block, 4), 120 - lowGain * 50, 1e-3);
}

TEST_F(DorvaneMeter, CancelDropsTheCaptureAndWriteKeptUsesTheBlocksPoints) {
  Calibration(0, 200, 80);
  Calibration(2, 900);
  EXPECT_EQ(Calibration(0xFF), (Bytes{6, 0xFF, 0}));
  EXPECT_EQ(Calibration(0xFE)[2], 0) << "nothing to wait for after a cancel";
  Calibration(3);
  EXPECT_EQ(LitEEprom(37), 100) << "the cancelled points are not stored";

  // The service tool writes the points it wants, then asks the meter to keep them.
  WriteSingle(43, 20);
  WriteSingle(47, 220);
  EXPECT_EQ(Calibration(4), (Bytes{6, 4, 0}));
  const Bytes block = Block();
  EXPECT_FLOAT_EQ(SingleIn(block, 0), 2.0f);
  EXPECT_FLOAT_EQ(SingleIn(block, 4), 60.0f);
  SetInput(kMeter, 120);
  EXPECT_EQ(Output(), 300);

  // Two points at the same frequency make no segment: the meter keeps the old one.
  WriteSingle(47, 20);
  EXPECT_EQ(Calibration(4), (Bytes{6, 4, 1}));
  EXPECT_FLOAT_EQ(SingleIn(Block(), 0), 2.0f);
}

TEST_F(DorvaneMeter, SettingsAndTheVersionStampSurviveARestartOfTheSimulator) {
  EcritEEprom(31, 60);
  EcritEEprom(65, 7);
  EcritEEprom(31, 45, kOldMeter);
  Restart();
  EXPECT_EQ(LitEEprom(31), 60);
  EXPECT_EQ(LitEEprom(65), 7);
  EXPECT_EQ(LitEEprom(31, kOldMeter), 45);
  EXPECT_EQ(LitEEprom(73), 0x61);
  EXPECT_TRUE(std::filesystem::exists(state_.path() / "ARDV_00001A2B.eeprom"));
  EXPECT_FALSE(session_.TimeOut);
}

TEST_F(DorvaneMeter, AnotherProductAnswersOnlyTheVersionRequest) {
  EXPECT_EQ(Command(kVane, {0xF0, 0, 0, 0, 0, 0, 0, 0, 0}, 5), (Bytes{0xF0, 2, 5, 0, 1}));
  EXPECT_FALSE(session_.TimeOut);
  const std::vector<std::vector<int>> requests = {
      {0xFE, 0, 0, 0, 0, 0, 0, 0, 0}, {0xFF, 31, 9, 0, 0, 0, 0, 0, 0}, {0xFB, 36, 0, 0, 0, 0, 0, 0, 0},
      {0xFC, 2, 0, 0, 0, 0, 0, 0, 0}, {0xF1, 0, 0, 0, 0, 1, 0, 0, 0},  {0xF2, 0, 0, 0, 0, 0, 0, 0, 0},
      {6, 0xFE, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& request : requests) {
    EXPECT_EQ(Command(kVane, request, 2), Bytes(2, 0)) << "request " << request[0];
    EXPECT_TRUE(session_.TimeOut) << "request " << request[0];
  }
}

}  // namespace
