/*
 * Carries out each job on the meter as a series of single command cycles and stops at the first
 * one that goes wrong. A Run object lives on the stack while a method works: it holds the link,
 * silences the time-out box and counts the changes sent. A method asks MeterMissing before its
 * first request, then hands each request's outcome at once to Failed or ResetFailed, because
 * last() describes only the latest cycle. Data read reaches block_ or the caller only after that
 * check. Progress goes out between cycles, and Run's destructor ends it.
 */
#include "meter/meter_operations.h"

#include <algorithm>
#include <vector>

#include "meter/parameter_map.h"
#include "meter/read_ranges.h"
#include "meter/user_settings.h"

namespace meter {

namespace {

constexpr int kResetCommand = -1;

// The bytes a block read covers.
int ReadCount() {
  // Applies the same test as ReadBlock's loop, so that the progress count ends exactly at this
  // total. Ranges 0..132 and 200..253 give 133 + 54 = 187.
  int count = 0;
  for (int i = 0; i < ParameterBlock::kParamsSize; ++i) count += InReadRanges(i) ? 1 : 0;
  return count;
}

// The addresses EcritParams sends, in its order.
std::vector<int> WrittenAddresses(SerialNumber serial) {
  std::vector<int> addresses;
  for (int i = pm::kReadFirst; i <= pm::kWriteLast; ++i) {
    // With Keep this loop steps over the serial number bytes, which leaves them out of both the
    // write and the read-back in WriteBlock.
    if (serial == SerialNumber::Keep && i >= pm::kSerialNumber && i <= pm::kSerialNumberEnd) continue;
    addresses.push_back(i);
  }
  for (int i = pm::kUpperFirst; i <= pm::kUpperLast; ++i) addresses.push_back(i);
  return addresses;
}

OperationResult Failure(Outcome outcome, int command, int address, int changesSent) {
  OperationResult result;
  result.outcome = outcome;
  result.command = command;
  result.address = address;
  result.changesSent = changesSent;
  return result;
}

}  // namespace

// One operation under way: holds the link, keeps the cycle's message box
// back, judges each command cycle as it ends, and tells how far it has got.
class MeterOperations::Run {
 public:
  // With `operations`, the run reports its progress there, unless it was
  // started from inside another run's report.
  explicit Run(Dorvane& meter, MeterOperations* operations = nullptr)
      : meter_(meter), hold_(meter.usb()), quiet_(meter.usb()) {
    if (operations == nullptr || operations->reporting_ || !operations->progress_) return;
    reporter_ = operations;
    reporter_->reporting_ = true;
  }
  // This body runs before hold_ and quiet_ are destroyed, so the link still counts as busy during
  // the Ended report. A run that stopped at MeterMissing before its first report sends no Ended.
  ~Run() {
    if (reporter_ == nullptr) return;
    reporter_->reporting_ = false;
    if (!reported_) return;
    // Whoever shows the progress takes it away; nothing may leave a destructor.
    try {
      reporter_->progress_({ProgressStep::Ended, 0, 0});
    } catch (...) {
    }
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  void Report(ProgressStep step, int done, int total) {
    if (reporter_ == nullptr) return;
    // Set before the call, so that a report that throws is still followed by Ended while the stack
    // unwinds.
    reported_ = true;
    reporter_->progress_({step, done, total});
  }

  // Nothing may go out to a meter that the session already knows missing.
  std::optional<OperationResult> MeterMissing(int command, int address) const {
    if (!meter_.session().TimeOut) return std::nullopt;
    return Failure(Outcome::NoAnswer, command, address, 0);
  }

  // After a request that the meter answers: why the operation stops here, if it does.
  std::optional<OperationResult> Failed(int command, int address, bool change) {
    const LastExchange& last = meter_.usb().last();
    // A change counts once its frame went out, even if the reply is lost, since the meter may have
    // carried it out.
    if (change && last.written) ++changesSent;
    // Must come first: a refused cycle also leaves opened false and would otherwise pass for an
    // absent link.
    if (last.refused) return Failure(Outcome::Busy, command, address, changesSent);
    if (!last.opened) return Failure(Outcome::LinkAbsent, command, address, changesSent);
    if (last.skipped || last.bytesRead == 0) return Failure(Outcome::NoAnswer, command, address, changesSent);
    // A short reply would be read as zeros, and one for another request
    // would be taken for this one's.
    if (!last.answered() || last.echo != command) {
      return Failure(Outcome::ReplyNotUnderstood, command, address, changesSent);
    }
    return std::nullopt;
  }

  // After the reset frame, which nothing answers.
  std::optional<OperationResult> ResetFailed() {
    // A send without a read leaves expected at 0, so answered() is false even when all went well;
    // Failed would report every reset as unanswered.
    const LastExchange& last = meter_.usb().last();
    if (last.written) ++changesSent;
    if (last.refused) return Failure(Outcome::Busy, kResetCommand, -1, changesSent);
    if (!last.opened) return Failure(Outcome::LinkAbsent, kResetCommand, -1, changesSent);
    if (!last.written) return Failure(Outcome::NoAnswer, kResetCommand, -1, changesSent);
    return std::nullopt;
  }

  OperationResult Done() const {
    OperationResult result;
    result.changesSent = changesSent;
    return result;
  }

  int changesSent = 0;

 private:
  Dorvane& meter_;
  MeterOperations* reporter_ = nullptr;
  bool reported_ = false;
  // Raises Busy() only; Exchange looks at exchanging_ instead, so the operation's own cycles still
  // go through.
  Multiusb::Hold hold_;
  Multiusb::Quiet quiet_;
};

MeterOperations::MeterOperations(Dorvane& meter, ParameterBlock& block) : meter_(meter), block_(block) {}

OperationResult MeterOperations::ReadBlock() {
  Run run(meter_, this);
  if (auto missing = run.MeterMissing(cmd::kLitEEprom, pm::kReadFirst)) return *missing;
  // Bytes collect in a copy and reach block_ only after the last read, so a failure halfway leaves
  // both images as they were.
  auto image = block_.ParamsLus;
  const int total = ReadCount();
  int done = 0;
  run.Report(ProgressStep::ReadBlock, done, total);
  for (int i = 0; i < ParameterBlock::kParamsSize; ++i) {
    if (!InReadRanges(i)) continue;
    const auto byte = meter_.LitEEprom(i);
    if (auto failed = run.Failed(cmd::kLitEEprom, i, false)) return *failed;
    image[static_cast<std::size_t>(i)] = byte;
    run.Report(ProgressStep::ReadBlock, ++done, total);
  }
  // Only the bytes just read are copied; ParamsAEcrire keeps its own values outside the ranges.
  for (int i = 0; i < ParameterBlock::kParamsSize; ++i) {
    if (!InReadRanges(i)) continue;
    const auto at = static_cast<std::size_t>(i);
    block_.ParamsLus[at] = image[at];
    block_.ParamsAEcrire[at] = image[at];
  }
  return run.Done();
}

OperationResult MeterOperations::WriteBlock(SerialNumber serial) {
  Run run(meter_, this);
  const auto addresses = WrittenAddresses(serial);
  if (auto missing = run.MeterMissing(cmd::kEcritEEprom, addresses.front())) return *missing;
  const int written = static_cast<int>(addresses.size());
  int done = 0;
  run.Report(ProgressStep::WriteBlock, done, written);
  for (int address : addresses) {
    meter_.EcritEEprom(address, block_.ParamsAEcrire[static_cast<std::size_t>(address)]);
    // Bytes sent before a failure stay in the meter. If the fourth frame goes out but gets no
    // reply, the result has changesSent 4 and the fourth address.
    if (auto failed = run.Failed(cmd::kEcritEEprom, address, true)) return *failed;
    run.Report(ProgressStep::WriteBlock, ++done, written);
  }
  const auto checked = static_cast<int>(std::count_if(addresses.begin(), addresses.end(), InReadRanges));
  done = 0;
  run.Report(ProgressStep::CheckBlock, done, checked);
  std::vector<ByteMismatch> mismatches;
  for (int address : addresses) {
    // Written bytes outside the read ranges are skipped, so they go uncompared and checked can be
    // smaller than written.
    if (!InReadRanges(address)) continue;
    const auto byte = meter_.LitEEprom(address);
    if (auto failed = run.Failed(cmd::kLitEEprom, address, false)) return *failed;
    run.Report(ProgressStep::CheckBlock, ++done, checked);
    const auto at = static_cast<std::size_t>(address);
    // Stored byte by byte, unlike in ReadBlock: if a later read fails, ParamsLus keeps those
    // already read back. A difference does not stop the loop, so the result lists every mismatch.
    block_.ParamsLus[at] = byte;
    if (byte != block_.ParamsAEcrire[at]) {
      mismatches.push_back({address, ParameterAt(address), block_.ParamsAEcrire[at], byte});
    }
  }
  OperationResult result = run.Done();
  if (!mismatches.empty()) {
    result.outcome = Outcome::NotVerified;
    result.mismatches = std::move(mismatches);
  }
  return result;
}

OperationResult MeterOperations::WriteByte(int address, int value) {
  // Checked before anything is sent, because UsbWriteFrame keeps only the low byte of a value: 256
  // would go out as 0.
  if (address < 0 || address > 255 || value < 0 || value > 255) {
    OperationResult result;
    result.outcome = Outcome::ValueDoesNotFit;
    result.address = address;
    result.what = "byte " + std::to_string(address) + " = " + std::to_string(value);
    return result;
  }
  Run run(meter_);
  if (auto missing = run.MeterMissing(cmd::kEcritEEprom, address)) return *missing;
  meter_.EcritEEprom(address, value);
  if (auto failed = run.Failed(cmd::kEcritEEprom, address, true)) return *failed;
  return run.Done();
}

OperationResult MeterOperations::Reset() {
  Run run(meter_, this);
  if (auto missing = run.MeterMissing(kResetCommand, -1)) return *missing;
  run.Report(ProgressStep::Reset, 0, 0);
  meter_.ResetDevice();
  if (auto failed = run.ResetFailed()) return *failed;
  return run.Done();
}

OperationResult MeterOperations::ResetVolume(const DateTime& moment) {
  Run run(meter_);
  if (auto missing = run.MeterMissing(cmd::kRazVolume, -1)) return *missing;
  meter_.RazVolume(moment);
  if (auto failed = run.Failed(cmd::kRazVolume, -1, true)) return *failed;
  return run.Done();
}

OperationResult MeterOperations::FactoryValues() {
  Run run(meter_, this);
  // Both requests must be answered before the reset goes out; if the second fails, the first 0
  // stays written and no reset follows. Success gives changesSent 3: two writes and the reset.
  for (int address : {pm::kFactoryRequestA, pm::kFactoryRequestB}) {
    if (auto missing = run.MeterMissing(cmd::kEcritEEprom, address)) return *missing;
    meter_.EcritEEprom(address, 0);
    if (auto failed = run.Failed(cmd::kEcritEEprom, address, true)) return *failed;
  }
  run.Report(ProgressStep::Reset, 0, 0);
  meter_.ResetDevice();
  if (auto failed = run.ResetFailed()) return *failed;
  return run.Done();
}

OperationResult MeterOperations::Calibration(const CalibrationRequest& request) {
  Run run(meter_);
  // The second frame value goes into the result's address field; a frame with fewer than two
  // values gives -1.
  const int function = request.frame.size() > 1 ? request.frame[1] : -1;
  if (auto missing = run.MeterMissing(cmd::kCalibration, function)) return *missing;
  meter_.Calibration(request);
  if (auto failed = run.Failed(cmd::kCalibration, function, true)) return *failed;
  return run.Done();
}

OperationResult MeterOperations::CalibrationPoll(bool& finished) {
  finished = false;
  Run run(meter_);
  const auto request = CalibrationFrame(CalibrationFunction::Poll);
  if (auto missing = run.MeterMissing(cmd::kCalibration, request.frame[1])) return *missing;
  const auto reply = meter_.Calibration(request);
  if (auto failed = run.Failed(cmd::kCalibration, request.frame[1], false)) return *failed;
  // Read only after Failed has passed: a lost reply comes back as zeros, and a zero here would
  // look like a finished capture.
  finished = reply[2] == 0;
  return run.Done();
}

OperationResult MeterOperations::ReadVariables() {
  Run run(meter_, this);
  if (auto missing = run.MeterMissing(cmd::kLitVariable, 0)) return *missing;
  auto image = block_.VariablesLues;
  constexpr int total = pm::kVariablesLast + 1;
  run.Report(ProgressStep::ReadVariables, 0, total);
  for (int i = 0; i <= pm::kVariablesLast; ++i) {
    const auto byte = meter_.LitVariable(i);
    if (auto failed = run.Failed(cmd::kLitVariable, i, false)) return *failed;
    image[static_cast<std::size_t>(i)] = byte;
    run.Report(ProgressStep::ReadVariables, i + 1, total);
  }
  block_.VariablesLues = image;
  return run.Done();
}

OperationResult MeterOperations::ReadOutputPoints(int& points) {
  Run run(meter_);
  if (auto missing = run.MeterMissing(cmd::kLitValeur, pm::kOutputValueHigh)) return *missing;
  const auto high = meter_.LitValeur(pm::kOutputValueHigh);
  if (auto failed = run.Failed(cmd::kLitValeur, pm::kOutputValueHigh, false)) return *failed;
  const auto low = meter_.LitValeur(pm::kOutputValueLow);
  if (auto failed = run.Failed(cmd::kLitValeur, pm::kOutputValueLow, false)) return *failed;
  // Assigned only after both cycles succeed, so a lost low byte leaves points untouched.
  points = OutputPoints(high, low);
  return run.Done();
}

OperationResult MeterOperations::ReadVolume(double& totaliser) {
  Run run(meter_);
  if (auto missing = run.MeterMissing(cmd::kLectureVolume, -1)) return *missing;
  const float volume = meter_.LectureVolume();
  // Tested before totaliser is set, since LectureVolume returns a number even when no reply came.
  if (auto failed = run.Failed(cmd::kLectureVolume, -1, false)) return *failed;
  totaliser = volume;
  return run.Done();
}

}  // namespace meter
