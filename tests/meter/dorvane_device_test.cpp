// The command set and the parameter block against simulated Dorvane meters,
// through the real link library.
#include <gtest/gtest.h>

#include <limits>
#include <span>

#include "meter/factory_defaults.h"
#include "meter/parameter_block.h"
#include "meter/parameter_map.h"
#include "sim/model.h"
#include "tests/meter/simulated_dorvane.h"

namespace {

namespace pm = meter::pm;
using meter::testing::MeterStack;
using meter::testing::SimulatedDorvane;
using Bytes = std::vector<std::uint8_t>;

// Drives the command set and ParameterBlock against simulated meters and compares both the frames
// sent and the EEPROM they leave. Calls go from a MeterStack's Dorvane through the link library to
// the simulated service, whose record of transfers and memory the tests read back. Each stack has
// its own session, prompter, clock and list of lookups, so a time-out on one does not mark
// another. The last test replaces the firmware model to give fixed volume replies.
constexpr std::uint32_t kMeter = 0x00D0A001;
constexpr std::uint32_t kSilent = 0x00D0A002;

// Builds the text form in which transfers() reports a frame: two upper-case hex digits a byte with
// single spaces between, so {0xF1, 0, 10} is "F1 00 0A".
std::string Frame(std::initializer_list<int> bytes) {
  std::string text;
  char hex[4];
  for (int b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    text += (text.empty() ? "" : " ") + std::string(hex);
  }
  return text;
}

class DorvaneDevice : public ::testing::Test {
 protected:
  DorvaneDevice() {
    sim_.add(kMeter);
    sim_.add(kSilent);
    sim_.service().setSilent(kSilent, true);
  }
  SimulatedDorvane sim_;
  MeterStack stack_{sim_.link, kMeter};
  // Refers into stack_, so it must be declared after it.
  meter::Dorvane& meter_ = stack_.dorvane;
};

TEST_F(DorvaneDevice, AFullReadFillsBothImagesWithTheMetersBlock) {
  meter::ParameterBlock block;
  block.ParamsLus.fill(0xEE);  // what the read does not reach keeps its bytes
  block.LitParams(meter_);
  const Bytes eeprom = sim_.eeprom(kMeter);
  for (int i = 0; i < meter::ParameterBlock::kParamsSize; ++i) {
    // The read covers two ranges with a gap between them; bytes in the gap and past the upper
    // range must stay as they were in both images.
    const bool read = i <= pm::kReadLast || (i >= pm::kUpperFirst && i <= pm::kUpperLast);
    const auto at = static_cast<std::size_t>(i);
    EXPECT_EQ(block.ParamsLus[at], read ? eeprom[at] : 0xEE) << i;
    // The write image was not filled beforehand, so its unread bytes are still 0.
    EXPECT_EQ(block.ParamsAEcrire[at], read ? eeprom[at] : 0) << i;
  }
  EXPECT_FALSE(stack_.session.TimeOut);
  EXPECT_TRUE(stack_.prompter.shown.empty());

  const auto frames = sim_.transfers(kMeter, 'W');
  // One frame for each byte: addresses 0 to 132 make 133 frames and 200 to 253 make 54. The first
  // upper address is therefore at index 133.
  ASSERT_EQ(frames.size(), 187u);
  EXPECT_EQ(frames.front(), Frame({0xFE, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(frames[133], Frame({0xFE, 200, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(frames.back(), Frame({0xFE, 253, 0, 0, 0, 0, 0, 0, 0}));
  // The message text is looked up for each read, even though none had to be shown.
  EXPECT_EQ(stack_.lookups.size(), 187u);
  EXPECT_EQ(stack_.lookups.front(), "Missing Dorvane");

  // The factory block as the typed accessors see it.
  EXPECT_EQ(block.ReadLongParams(pm::kSerialNumber), static_cast<std::int32_t>(kMeter));
  EXPECT_EQ(block.ReadByteParams(pm::kVersionMinor), 0x61);
  EXPECT_GT(block.LitFloatParams(pm::kCalibrationMax), block.LitFloatParams(pm::kCalibrationMin));
}

TEST_F(DorvaneDevice, AWriteSendsExactlyWhatWasMeant) {
  // Bytes that nothing owns, with values the factory does not put there.
  Bytes eeprom = sim_.eeprom(kMeter);
  // Gives each of these bytes a mark of its own, such as 0xA0 at 32 and 0xA6 at 86, so a write
  // that lost or moved one would show.
  for (std::size_t i : {32, 35, 86, 87, 88, 89, 254}) eeprom[i] = static_cast<std::uint8_t>(0xA0 + i % 16);
  // 133 and 134 lie just past the lower range that is read but inside the one that is written.
  eeprom[133] = 0x77;
  eeprom[134] = 0x78;
  eeprom[150] = 0x42;  // outside both transfers
  sim_.service().setEeprom(kMeter, eeprom);

  meter::ParameterBlock block;
  block.LitParams(meter_);
  block.EcritFloatParams(pm::kCalibrationMax, 80.5);
  block.EcritMotParams(pm::kIirFilter, 750);
  block.EcritMotParams(pm::kDefaultOutput, meter::Ma_Vers_M(12, 1));
  block.WriteByteParams(pm::kPulsesBand0, 7);
  block.EcritChaineParams(pm::kTableComment, pm::kTableCommentLength, "Butterfly 6 in");
  block.WriteLongParams(pm::kSerialNumber, 424242);  // not sent by EcritParams(0)
  block.EcritParams(meter_, 0);

  Bytes expected = eeprom;
  // The write reaches 134, two bytes further than the read.
  for (std::size_t i = 0; i <= 134; ++i) expected[i] = block.ParamsAEcrire[i];
  for (std::size_t i = 200; i <= 253; ++i) expected[i] = block.ParamsAEcrire[i];
  // The four bytes of the serial number, which a write with 0 as its second argument leaves out.
  for (std::size_t i = 65; i <= 68; ++i) expected[i] = eeprom[i];
  // Never read, so the write image held 0 here, and the write replaces 0x77 and 0x78 with it.
  expected[133] = 0;
  expected[134] = 0;
  // Compares the whole EEPROM, so the marks at 150 and 254, outside both written ranges, must have
  // survived too.
  EXPECT_EQ(sim_.eeprom(kMeter), expected);
  // 135 lower and 54 upper bytes less the 4 of the serial number are 185 writes, after the 187
  // reads.
  EXPECT_EQ(sim_.transfers(kMeter, 'W').size(), 187u + 185u);

  meter::ParameterBlock back;
  back.LitParams(meter_);
  EXPECT_EQ(back.LitFloatParams(pm::kCalibrationMax), 80.5);
  EXPECT_EQ(back.LitMotParams(pm::kIirFilter), 750);
  EXPECT_EQ(meter::M_Vers_Ma(back.LitMotParams(pm::kDefaultOutput), 1), 12.0);
  EXPECT_EQ(back.LitChaineParams(pm::kTableComment, pm::kTableCommentLength), "Butterfly 6 in");
  // The 424242 set above stayed in the block; the meter still has its own number.
  EXPECT_EQ(back.ReadLongParams(pm::kSerialNumber), static_cast<std::int32_t>(kMeter));

  // Asked for, the serial number goes too.
  back.WriteLongParams(pm::kSerialNumber, -1);
  // With -1 in place of 0 the serial number is written as well.
  back.EcritParams(meter_, -1);
  const Bytes after = sim_.eeprom(kMeter);
  EXPECT_EQ(meter::LongDepuisOctets(std::span(after).subspan(pm::kSerialNumber, 4)), -1);
}

TEST_F(DorvaneDevice, VolumeResetCarriesItsStampAndTheMeterKeepsIt) {
  // Ten seconds after the start of 1970 is the stamp 10, seen as 0x0A in the sixth byte of the
  // frame.
  meter_.RazVolume({1970, 1, 1, 0, 0, 10});
  EXPECT_EQ(sim_.transfers(kMeter, 'W'), std::vector<std::string>{Frame({0xF1, 0, 0, 0, 0, 0x0A, 0, 0, 0})});
  meter::ParameterBlock block;
  block.LitParams(meter_);
  // The pattern covers the date alone; the time of day is added after it.
  EXPECT_EQ(meter::TexteDateHeure(meter::LongDepuisOctets(meter::LitDateRazVolume(block)), "dd/MM/yyyy"),
            "01/01/1970 00:00:10");
  EXPECT_EQ(meter_.LectureVolume(), 0.0f);  // just reset
}

TEST_F(DorvaneDevice, SingleByteCommandsAndTheirFrames) {
  // The address goes low byte first: 0x0102 is sent as 02 01.
  EXPECT_EQ(meter_.LitEEprom(0x0102), 0xFF);  // past the chip's EEPROM: erased
  meter_.LitVariable(46);
  meter_.LitValeur(3);
  // The result comes from the meter's reply: for a silent meter the same call gives 0.
  EXPECT_EQ(meter_.EcritEEprom(pm::kPulsesBand1, 9), 9);
  EXPECT_EQ(sim_.transfers(kMeter, 'W'),
            (std::vector<std::string>{
                Frame({0xFE, 0x02, 0x01, 0, 0, 0, 0, 0, 0}), Frame({0xFB, 46, 0, 0, 0, 0, 0, 0, 0}),
                Frame({0xFC, 3, 0, 0, 0, 0, 0, 0, 0}), Frame({0xFF, 30, 9, 0, 0, 0, 0, 0, 0})}));
  EXPECT_EQ(sim_.eeprom(kMeter)[pm::kPulsesBand1], 9);
  // Address and value must each fit in one byte, and both are checked before a frame is sent.
  EXPECT_THROW(meter_.EcritEEprom(256, 0), std::out_of_range);
  EXPECT_THROW(meter_.EcritEEprom(0, 256), std::out_of_range);
  EXPECT_THROW(meter_.LitVariable(-1), std::out_of_range);
  EXPECT_EQ(sim_.transfers(kMeter, 'W').size(), 4u);  // refused ones send nothing
}

TEST_F(DorvaneDevice, TheResetWritesTwelveZerosReadsNothingAndPauses) {
  meter_.ResetDevice();
  // Twelve bytes, where the other commands here send nine.
  EXPECT_EQ(sim_.transfers(kMeter, 'W'),
            std::vector<std::string>{Frame({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})});
  EXPECT_TRUE(sim_.transfers(kMeter, 'R').empty());
  EXPECT_EQ(stack_.clock.pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(2000)});
  // No reply is awaited, so no text for a missing meter is needed.
  EXPECT_TRUE(stack_.lookups.empty());
}

TEST_F(DorvaneDevice, LiveVariablesFollowTheInput) {
  meter::ParameterBlock block;
  block.LitVariables(meter_);
  // One frame for each of the variables 0 to 46.
  EXPECT_EQ(sim_.transfers(kMeter, 'W').size(), 47u);
  EXPECT_NEAR(block.LitFloatVars(36), 120.0, 1.0);  // the simulator's default input, Hz
}

TEST_F(DorvaneDevice, FactoryValuesRestoreTheFactoryBlock) {
  const Bytes factory = sim_.eeprom(kMeter);
  // Changes a byte so that the restore has something to undo. This write is frames[0] below.
  meter_.EcritEEprom(pm::kPulsesBand1, 19);
  meter::FactoryValues(meter_);
  const auto frames = sim_.transfers(kMeter, 'W');
  ASSERT_EQ(frames.size(), 4u);
  // FactoryValues writes 0 to addresses 63 and 64 and then resets the meter, after which the
  // factory block is back.
  EXPECT_EQ(frames[1], Frame({0xFF, 63, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(frames[2], Frame({0xFF, 64, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(frames[3], Frame({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(sim_.eeprom(kMeter)[pm::kPulsesBand1], factory[pm::kPulsesBand1]);
  EXPECT_EQ(stack_.clock.pauses.size(), 1u);
}

TEST_F(DorvaneDevice, ACaptureIsPolledUntilTheMeterHasTakenThePoint) {
  using F = meter::CalibrationFunction;
  meter_.Calibration(meter::CalibrationFrame(F::Point, 1, 500, std::nullopt));
  // The simulated device's clock has not moved yet, so the capture is still running.
  EXPECT_FALSE(meter_.CalibrationFinished());
  sim_.deviceClock.advance(std::chrono::seconds(5));
  EXPECT_TRUE(meter_.CalibrationFinished());
  // Only now is the captured point stored in the EEPROM, where LitParams can find it.
  meter_.Calibration(meter::CalibrationFrame(F::WriteCaptured));
  meter::ParameterBlock block;
  block.LitParams(meter_);
  EXPECT_EQ(block.LitMotParams(pm::kCalibrationPoint[1]), 500);
  // No frequency was given with the point, so this is the one the meter measured at its input.
  EXPECT_NEAR(block.LitFloatParams(pm::kCalibrationFrequency[1]), 120.0, 1.0);
}

TEST_F(DorvaneDevice, ASilentMeterShowsOneMessageAndThenGivesZeros) {
  // A second stack on the same link, with a session and prompter of its own.
  MeterStack silent(sim_.link, kSilent);
  meter::ParameterBlock block;
  // Neither 0 nor a likely reply, so the zeros below prove that failed reads store 0 and do not
  // skip the byte.
  block.ParamsLus.fill(0x55);
  block.LitParams(silent.dorvane);
  EXPECT_TRUE(silent.session.TimeOut);
  // The first read times out and shows the message; the reads after it find TimeOut set and stay
  // quiet.
  ASSERT_EQ(silent.prompter.shown.size(), 1u);
  EXPECT_EQ(silent.prompter.shown[0].text, "text of Missing Dorvane");
  EXPECT_EQ(silent.prompter.shown[0].caption, "");
  for (int i = 0; i <= pm::kReadLast; ++i) EXPECT_EQ(block.ParamsLus[static_cast<std::size_t>(i)], 0) << i;
  EXPECT_EQ(block.ParamsLus[150], 0x55);
  EXPECT_EQ(sim_.transfers(kSilent, 'R'), std::vector<std::string>{""});  // one wait, then no reads

  EXPECT_EQ(silent.dorvane.LectureVolume(), 0.0f);
  EXPECT_FALSE(silent.dorvane.CalibrationFinished());
  EXPECT_EQ(silent.dorvane.EcritEEprom(30, 5), 0);  // still written
  EXPECT_EQ(sim_.transfers(kSilent, 'W').back(), Frame({0xFF, 30, 5, 0, 0, 0, 0, 0, 0}));
  // The three calls after the failed read added no second message.
  EXPECT_EQ(silent.prompter.shown.size(), 1u);
}

// A meter that answers the volume request with fixed bytes.
class VolumeReply : public sim::Model {
 public:
  explicit VolumeReply(Bytes reply) : reply_(std::move(reply)) {}
  sim::Outcome onFrame(const sim::Bytes& frame, sim::ConnectionId) override {
    // The size is tested first because frame[0] needs at least one byte. Other commands get an
    // empty outcome.
    if (!frame.empty() && frame[0] == meter::cmd::kLectureVolume) return {reply_};
    return {};
  }

 private:
  Bytes reply_;
};

TEST(LectureVolume, DecodesTheSingleAndTheErasedPattern) {
  struct Case {
    Bytes reply;
    float volume;
  };
  // After the echoed command come the four bytes of a single, low byte first: 00 00 80 3F is
  // 0x3F800000, or 1. Four FF bytes would be a NaN and count as 0. With its last byte missing the
  // short reply is 0x00800000, the smallest normal single.
  const Case cases[] = {
      {{0xF2, 0x00, 0x00, 0x80, 0x3F}, 1.0f},
      {{0xF2, 0xFF, 0xFF, 0xFF, 0xFF}, 0.0f},
      {{0xF2, 0x00, 0x40, 0x1C, 0x46}, 10000.0f},
      {{0xF2, 0x00, 0x00, 0x80}, std::numeric_limits<float>::min()},  // short: the missing byte is 0
  };
  for (const auto& c : cases) {
    sim::ModelFactory models;
    // Holds c by reference, which is sound because the simulator that calls it is gone before the
    // loop moves on.
    models.firmware = [&](sim::DeviceContext&) { return std::make_unique<VolumeReply>(c.reply); };
    SimulatedDorvane sim(models, false);
    sim.add(kMeter);
    MeterStack stack(sim.link, kMeter);
    EXPECT_FLOAT_EQ(stack.dorvane.LectureVolume(), c.volume);
    // A short reply still counts as an answer, not as a time-out.
    EXPECT_FALSE(stack.session.TimeOut);
  }
}

}  // namespace
