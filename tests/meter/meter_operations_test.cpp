// The meter operations against simulated meters that misbehave on demand:
// every operation, every fault, at the start, in the middle and at the end.
// Each must end with a failure result that has words, send nothing after the
// request that went wrong, show no message box of its own, and leave the
// program able to read the meter once it answers again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>

#include "meter/device_scan.h"
#include "meter/meter_operations.h"
#include "meter/parameter_map.h"
#include "sim/fault.h"
#include "tests/meter/simulated_dorvane.h"

namespace {

namespace pm = meter::pm;
using meter::Outcome;
using meter::testing::MeterStack;
using meter::testing::SimulatedDorvane;
using sim::FaultKind;

constexpr std::uint32_t kMeter = 0x00D0B001;

std::string Text(const std::string&, const std::string& key, const std::string&) {
  return key;
}

class Operations : public ::testing::Test {
 protected:
  Operations() {
    // A hanging meter is ended by the client's own time limit.
    setenv("ARDV_IO_TIMEOUT_MS", "300", 1);
    sim_.add(kMeter);
  }
  ~Operations() override { unsetenv("ARDV_IO_TIMEOUT_MS"); }

  std::size_t FramesSent() const { return sim_.transfers(kMeter, 'W').size(); }
  sim::Bytes Eeprom() const { return sim_.eeprom(kMeter); }

  // What the device list does when the user opens it again.
  void MeterBack() {
    if (sim_.service().state(kMeter) == sim::DeviceState::Unplugged) sim_.service().plug(kMeter);
    sim_.service().clearFaults(kMeter);
    meter::ScanDevices(stack_.session, stack_.usb, sim_.link);
    stack_.session.UsbId = static_cast<std::int32_t>(kMeter);
  }

  SimulatedDorvane sim_;
  MeterStack stack_{sim_.link, kMeter, Text};
  meter::ParameterBlock block_;
  meter::MeterOperations ops_{stack_.dorvane, block_};
};

// --- Success: the frames the described commands send, then the read-back ---

TEST_F(Operations, AWriteSendsTheBlockThenReadsBackEveryByteTheReadCovers) {
  ASSERT_TRUE(ops_.ReadBlock().ok());
  block_.EcritFloatParams(pm::kGainRatio, 1.25);
  const auto before = FramesSent();
  const auto result = ops_.WriteBlock(meter::SerialNumber::Keep);
  ASSERT_TRUE(result.ok()) << meter::Describe(result, Text);
  const auto frames = sim_.transfers(kMeter, 'W');
  const std::vector<std::string> sent(frames.begin() + static_cast<std::ptrdiff_t>(before), frames.end());
  // 131 bytes of 0..134 without the serial number, 54 of 200..253, then the
  // 129 + 54 of them that a read covers.
  ASSERT_EQ(sent.size(), 185u + 183u);
  EXPECT_EQ(sent[0].substr(0, 5), "FF 00");
  EXPECT_EQ(sent[184].substr(0, 5), "FF FD");
  EXPECT_EQ(sent[185].substr(0, 8), "FE 00 00");
  EXPECT_EQ(sent.back().substr(0, 8), "FE FD 00");
  EXPECT_EQ(result.changesSent, 185);
  EXPECT_TRUE(stack_.prompter.shown.empty());
  EXPECT_EQ(block_.LitFloatParams(pm::kGainRatio), 1.25);  // the read image holds what was read back
}

TEST_F(Operations, TheSerialNumberGoesOutOnlyWhenAsked) {
  ASSERT_TRUE(ops_.ReadBlock().ok());
  block_.WriteLongParams(pm::kSerialNumber, 4242);
  ASSERT_TRUE(ops_.WriteBlock(meter::SerialNumber::Keep).ok());
  EXPECT_EQ(block_.ReadLongParams(pm::kSerialNumber), static_cast<std::int32_t>(kMeter));
  ASSERT_TRUE(ops_.WriteBlock(meter::SerialNumber::Write).ok());
  EXPECT_EQ(block_.ReadLongParams(pm::kSerialNumber), 4242);
}

TEST_F(Operations, AFailedReadLeavesBothImagesAsTheyWere) {
  ASSERT_TRUE(ops_.ReadBlock().ok());
  const auto readImage = block_.ParamsLus;
  const auto writeImage = block_.ParamsAEcrire;
  sim_.service().setFault(kMeter, {FaultKind::SilentAfter, 100});
  EXPECT_EQ(ops_.ReadBlock().outcome, Outcome::NoAnswer);
  EXPECT_EQ(block_.ParamsLus, readImage);
  EXPECT_EQ(block_.ParamsAEcrire, writeImage);
}

TEST_F(Operations, NothingGoesOutWhileTheMeterIsKnownMissing) {
  ASSERT_TRUE(ops_.ReadBlock().ok());
  stack_.session.TimeOut = true;
  const auto before = FramesSent();
  for (const auto& result : {ops_.WriteBlock(meter::SerialNumber::Keep), ops_.WriteByte(10, 1), ops_.Reset(),
                             ops_.FactoryValues(), ops_.ResetVolume(meter::DateTime{}), ops_.ReadBlock()}) {
    EXPECT_EQ(result.outcome, Outcome::NoAnswer);
    EXPECT_EQ(result.changesSent, 0);
  }
  EXPECT_EQ(FramesSent(), before);
  EXPECT_TRUE(stack_.prompter.shown.empty());
}

TEST_F(Operations, AValueOutsideAByteIsRefusedBeforeAnythingIsSent) {
  const auto before = FramesSent();
  const auto result = ops_.WriteByte(10, 256);
  EXPECT_EQ(result.outcome, Outcome::ValueDoesNotFit);
  EXPECT_EQ(FramesSent(), before);
  EXPECT_NE(meter::Describe(result, Text).find("byte 10 = 256"), std::string::npos);
}

// --- A cell that ignores writes: the write is reported with the parameter's name ---

struct StuckCase {
  const char* where;
  int address;
  const char* parameter;
};

class StuckCell : public Operations, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(StuckCell, TheReadBackNamesTheParameterAndWhatTheMeterKept) {
  const auto& c = GetParam();
  ASSERT_TRUE(ops_.ReadBlock().ok());
  const auto kept = Eeprom()[static_cast<std::size_t>(c.address)];
  sim_.service().stickEepromByte(kMeter, c.address);
  const auto wanted = static_cast<std::uint8_t>(kept ^ 0x0F);
  block_.ParamsAEcrire[static_cast<std::size_t>(c.address)] = wanted;
  const auto result = ops_.WriteBlock(meter::SerialNumber::Keep);
  ASSERT_EQ(result.outcome, Outcome::NotVerified);
  ASSERT_EQ(result.mismatches.size(), 1u);
  EXPECT_EQ(result.mismatches[0].address, c.address);
  EXPECT_EQ(result.mismatches[0].parameter, c.parameter);
  EXPECT_EQ(result.mismatches[0].written, wanted);
  EXPECT_EQ(result.mismatches[0].read, kept);
  const std::string words = meter::Describe(result, Text);
  EXPECT_NE(words.find("The meter did not keep what was written:"), std::string::npos) << words;
  EXPECT_NE(words.find(c.parameter), std::string::npos) << words;
}

INSTANTIATE_TEST_SUITE_P(Where, StuckCell,
                         ::testing::Values(StuckCase{"start", pm::kLowGain, "low gain"},
                                           StuckCase{"middle", pm::kPulseWidth + 1, "pulse width"},
                                           StuckCase{"end", pm::kVolumeResetDate + 3, "volume reset date"}),
                         [](const auto& p) { return std::string(p.param.where); });

// --- The fault matrix ---

struct Operation {
  const char* name;
  // Requests the meter answers on success; a fault set after 0, half and all
  // but one of them meets the first, the middle and the last.
  int answered;
  std::function<meter::OperationResult(meter::MeterOperations&)> run;
};

const Operation kOperations[] = {
    {"ReadBlock", 187, [](meter::MeterOperations& o) { return o.ReadBlock(); }},
    {"WriteBlock", 185 + 183,
     [](meter::MeterOperations& o) { return o.WriteBlock(meter::SerialNumber::Keep); }},
    {"WriteBlockWithSerial", 189 + 187,
     [](meter::MeterOperations& o) { return o.WriteBlock(meter::SerialNumber::Write); }},
    {"WriteByte", 1, [](meter::MeterOperations& o) { return o.WriteByte(pm::kPulseWidth, 10); }},
    {"ResetVolume", 1,
     [](meter::MeterOperations& o) {
       return o.ResetVolume(meter::DateTime{2024, 5, 1, 8, 0, 0});
     }},
    {"FactoryValues", 2, [](meter::MeterOperations& o) { return o.FactoryValues(); }},
    {"WriteCalibration", 1,
     [](meter::MeterOperations& o) {
       return o.Calibration(meter::CalibrationFrame(meter::CalibrationFunction::WriteKept));
     }},
    {"CapturePoint", 1,
     [](meter::MeterOperations& o) {
       return o.Calibration(meter::CalibrationFrame(meter::CalibrationFunction::Point, 1, 500));
     }},
    {"CapturePoll", 1,
     [](meter::MeterOperations& o) {
       bool finished = true;
       auto result = o.CalibrationPoll(finished);
       if (finished) ADD_FAILURE() << "a failed poll reported the capture finished";
       return result;
     }},
    {"ReadVariables", 47, [](meter::MeterOperations& o) { return o.ReadVariables(); }},
    {"ReadOutputPoints", 2,
     [](meter::MeterOperations& o) {
       int points = -7;
       auto result = o.ReadOutputPoints(points);
       if (points != -7) ADD_FAILURE() << "a failed read gave output points";
       return result;
     }},
    {"ReadVolume", 1,
     [](meter::MeterOperations& o) {
       double volume = -7;
       auto result = o.ReadVolume(volume);
       if (volume != -7) ADD_FAILURE() << "a failed read gave a volume";
       return result;
     }},
};

enum class Where { Start, Middle, End };

struct MatrixCase {
  const Operation* operation;
  FaultKind fault;
  Where where;
};

int FramesBefore(const MatrixCase& c) {
  switch (c.where) {
    case Where::Start:
      return 0;
    case Where::Middle:
      return c.operation->answered / 2;
    case Where::End:
      return c.operation->answered - 1;
  }
  return 0;
}

std::string CaseName(const ::testing::TestParamInfo<MatrixCase>& info) {
  const char* where[] = {"Start", "Middle", "End"};
  std::string fault = sim::faultKindName(info.param.fault);
  fault.erase(std::remove(fault.begin(), fault.end(), '-'), fault.end());
  return std::string(info.param.operation->name) + "_" + fault + "_" +
         where[static_cast<int>(info.param.where)];
}

std::vector<MatrixCase> AllCases() {
  std::vector<MatrixCase> cases;
  for (const auto& operation : kOperations) {
    for (auto fault : {FaultKind::SilentAfter, FaultKind::UnplugAfter, FaultKind::Garbled, FaultKind::Short,
                       FaultKind::Hang}) {
      for (auto where : {Where::Start, Where::Middle, Where::End}) {
        // A one-request operation has one place for a fault.
        if (operation.answered == 1 && where != Where::Start) continue;
        cases.push_back({&operation, fault, where});
      }
    }
  }
  return cases;
}

class FaultMatrix : public Operations, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(FaultMatrix, EndsInAFailureWithWordsAndSendsNothingAfterIt) {
  const auto& c = GetParam();
  ASSERT_TRUE(ops_.ReadBlock().ok());
  const int after = FramesBefore(c);
  const auto before = FramesSent();
  sim_.service().setFault(kMeter, {c.fault, after});
  std::vector<meter::OperationProgress> reports;
  ops_.SetProgress([&reports](const meter::OperationProgress& p) { reports.push_back(p); });

  const auto result = c.operation->run(ops_);

  // Whoever shows the progress learns that it is over, failure or not.
  if (!reports.empty()) {
    EXPECT_EQ(reports.back().step, meter::ProgressStep::Ended);
  }

  EXPECT_FALSE(result.ok());
  const auto expected = c.fault == FaultKind::Garbled || c.fault == FaultKind::Short
                            ? Outcome::ReplyNotUnderstood
                        : c.fault == FaultKind::UnplugAfter && after > 0 ? Outcome::NoAnswer
                                                                         : result.outcome;
  EXPECT_EQ(result.outcome, expected);
  EXPECT_TRUE(result.outcome == Outcome::NoAnswer || result.outcome == Outcome::LinkAbsent ||
              result.outcome == Outcome::ReplyNotUnderstood)
      << static_cast<int>(result.outcome);
  EXPECT_FALSE(meter::Describe(result, Text).empty());
  // The request the fault met is the last one that reached the meter.
  EXPECT_EQ(FramesSent() - before, static_cast<std::size_t>(after) + 1);
  EXPECT_TRUE(stack_.prompter.shown.empty()) << "the operation's result is the one message";
  EXPECT_FALSE(stack_.usb.Busy());

  MeterBack();
  const auto again = ops_.ReadBlock();
  EXPECT_TRUE(again.ok()) << meter::Describe(again, Text);
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultMatrix, ::testing::ValuesIn(AllCases()), CaseName);

// The reset: the meter answers nothing, so only a frame that cannot go out is a failure.
TEST_F(Operations, AResetOfAnUnpluggedMeterFailsAndTheFactoryValuesStopBeforeIt) {
  sim_.service().unplug(kMeter);
  EXPECT_EQ(ops_.Reset().outcome, Outcome::LinkAbsent);
  const auto factory = ops_.FactoryValues();
  EXPECT_EQ(factory.outcome, Outcome::LinkAbsent);
  EXPECT_EQ(factory.command, meter::cmd::kEcritEEprom);
  EXPECT_EQ(factory.address, pm::kFactoryRequestA);
  EXPECT_EQ(factory.changesSent, 0);
}

// --- One exchange at a time ---

// A prompter whose message box lets something else talk to the meter, as a
// timer tick in the event loop of a real message box would.
class ReentrantPrompter : public platform::Prompter {
 public:
  std::function<void()> whileShown;
  int shown = 0;
  platform::Answer show(const platform::Message&) override {
    ++shown;
    if (whileShown) whileShown();
    return platform::Answer::Ok;
  }
  std::optional<std::string> openFile(const platform::FileDialog&) override { return std::nullopt; }
  std::optional<std::string> saveFile(const platform::FileDialog&) override { return std::nullopt; }
};

TEST_F(Operations, AnExchangeStartedFromTheTimeOutMessageSendsNothingAndFindsTheMeterMissing) {
  ReentrantPrompter prompter;
  meter::SessionState session;
  session.UsbId = static_cast<std::int32_t>(kMeter);
  meter::Multiusb usb(session, prompter, Text, sim_.link);
  platform::fakes::TestClock clock;
  meter::Dorvane dorvane(usb, session, clock);
  meter::ParameterBlock block;
  meter::MeterOperations ops(dorvane, block);
  bool timeOutSeen = false;
  meter::OperationResult nested;
  prompter.whileShown = [&] {
    timeOutSeen = session.TimeOut;
    nested = ops.ReadBlock();
  };
  sim_.service().setFault(kMeter, {FaultKind::SilentAfter, 0});
  dorvane.LitEEprom(0);
  EXPECT_EQ(prompter.shown, 1);
  EXPECT_TRUE(timeOutSeen) << "TimeOut is set before the message box";
  EXPECT_EQ(nested.outcome, Outcome::NoAnswer);
  EXPECT_EQ(FramesSent(), 1u);
  EXPECT_FALSE(usb.Busy());
}

TEST_F(Operations, AnOperationStartedWhileAnExchangeIsUnderWayIsBusyAndSendsNothing) {
  meter::OperationResult nested;
  ReentrantPrompter prompter;
  meter::SessionState session;
  session.UsbId = static_cast<std::int32_t>(kMeter);
  meter::Multiusb usb(session, prompter, Text, sim_.link);
  platform::fakes::TestClock clock;
  meter::Dorvane dorvane(usb, session, clock);
  meter::ParameterBlock block;
  meter::MeterOperations ops(dorvane, block);
  prompter.whileShown = [&] {
    session.TimeOut = false;  // even a cleared flag lets nothing through
    nested = ops.WriteByte(10, 1);
  };
  sim_.service().setFault(kMeter, {FaultKind::SilentAfter, 0});
  dorvane.LitEEprom(0);
  EXPECT_EQ(nested.outcome, Outcome::Busy);
  EXPECT_TRUE(meter::Describe(nested, Text).empty());
  EXPECT_EQ(FramesSent(), 1u);
}

// --- Progress ---

struct Report {
  meter::ProgressStep step;
  int done;
  int total;
  std::size_t framesSent;  // by this operation when the report came
};

class Progress : public Operations {
 protected:
  // Records each report with the frames sent so far; `during` runs in the report.
  void Record(std::function<void()> during = {}) {
    start_ = FramesSent();
    ops_.SetProgress([this, during](const meter::OperationProgress& p) {
      reports.push_back({p.step, p.done, p.total, FramesSent() - start_});
      if (during) during();
    });
  }
  // The reports of one step, which must count its bytes one by one from 0.
  void ExpectCounted(meter::ProgressStep step, int total, std::size_t framesBefore) {
    std::vector<Report> of;
    for (const auto& r : reports)
      if (r.step == step) of.push_back(r);
    ASSERT_EQ(of.size(), static_cast<std::size_t>(total) + 1);
    for (std::size_t n = 0; n < of.size(); ++n) {
      EXPECT_EQ(of[n].done, static_cast<int>(n));
      EXPECT_EQ(of[n].total, total);
      // Byte n is reported once its command cycle is over, before the next one.
      EXPECT_EQ(of[n].framesSent, framesBefore + n);
    }
  }

  std::vector<Report> reports;

 private:
  std::size_t start_ = 0;
};

TEST_F(Progress, ABlockWriteCountsItsBytesThenTheReadBackAndEnds) {
  ASSERT_TRUE(ops_.ReadBlock().ok());
  Record();
  ASSERT_TRUE(ops_.WriteBlock(meter::SerialNumber::Keep).ok());
  ExpectCounted(meter::ProgressStep::WriteBlock, 185, 0);
  ExpectCounted(meter::ProgressStep::CheckBlock, 183, 185);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().step, meter::ProgressStep::Ended);
  EXPECT_EQ(reports.size(), 186u + 184u + 1u);
}

TEST_F(Progress, ReadsCountTheirBytes) {
  Record();
  ASSERT_TRUE(ops_.ReadBlock().ok());
  ExpectCounted(meter::ProgressStep::ReadBlock, 187, 0);
  reports.clear();
  Record();
  ASSERT_TRUE(ops_.ReadVariables().ok());
  ExpectCounted(meter::ProgressStep::ReadVariables, 47, 0);
  EXPECT_EQ(reports.back().step, meter::ProgressStep::Ended);
}

TEST_F(Progress, TheResetIsReportedBeforeItsPause) {
  std::size_t pausesAtReport = 99;
  Record([&] {
    if (reports.back().step == meter::ProgressStep::Reset) pausesAtReport = stack_.clock.pauses.size();
  });
  ASSERT_TRUE(ops_.FactoryValues().ok());
  EXPECT_EQ(pausesAtReport, 0u);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].framesSent, 2u);  // after the two factory-value bytes
  EXPECT_EQ(reports[1].step, meter::ProgressStep::Ended);
}

// While a report shows the progress the event loop may run: the link is busy
// then, so a timer tick that asks stays away. An operation started from a
// report anyway does not take over the progress.
TEST_F(Progress, DuringAReportTheLinkIsBusyAndANestedOperationReportsNothing) {
  ASSERT_TRUE(ops_.ReadBlock().ok());
  bool alwaysBusy = true;
  bool nestedRan = false;
  Record([&] {
    alwaysBusy = alwaysBusy && stack_.usb.Busy();
    if (!nestedRan && reports.back().done == 100) {
      nestedRan = true;
      EXPECT_TRUE(ops_.ReadVariables().ok());
    }
  });
  ASSERT_TRUE(ops_.WriteBlock(meter::SerialNumber::Keep).ok());
  EXPECT_TRUE(alwaysBusy);
  ASSERT_TRUE(nestedRan);
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const Report& r) { return r.step == meter::ProgressStep::ReadVariables; }),
            0);
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const Report& r) { return r.step == meter::ProgressStep::Ended; }),
            1);
  EXPECT_EQ(reports.back().step, meter::ProgressStep::Ended);
}

TEST(ProgressWords, NameTheStepAndCountTheBytes) {
  using meter::ProgressStep;
  const struct {
    meter::OperationProgress progress;
    const char* words;
  } cases[] = {
      {{ProgressStep::ReadBlock, 12, 187}, "Reading the parameters: byte 12 of 187"},
      {{ProgressStep::WriteBlock, 0, 185}, "Writing the parameters: byte 0 of 185"},
      {{ProgressStep::CheckBlock, 183, 183}, "Checking the written parameters: byte 183 of 183"},
      {{ProgressStep::ReadVariables, 5, 47}, "Reading the measures: byte 5 of 47"},
      {{ProgressStep::Reset, 0, 0}, "Resetting the meter"},
      {{ProgressStep::Ended, 0, 0}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(meter::Describe(c.progress), c.words);
}

}  // namespace
