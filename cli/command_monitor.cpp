// monitor: live values every interval, as text and, when asked, as CSV.
//
// The CSV file is written as it goes, one whole line per sample, flushed at
// once: a monitor runs for minutes or hours and ends with Ctrl-C, a kill or a
// meter that stops answering, and every sample taken until then must be in the
// file (and `tail -f` can follow it). A file replaced at the end would lose
// them all on a kill. The file is opened only once the meter has been read, so
// a wrong --id leaves an existing file alone.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

#include "cli/commands.h"
#include "cli/live_values.h"
#include "cli/number_text.h"
#include "cli/operation_outcome.h"
#include "meter/operations_log.h"
#include "platform/utf8_path.h"

namespace cli {

namespace {

constexpr std::chrono::milliseconds kWaitSlice{100};

std::string CsvHeader(const LiveValues& first) {
  return "time,frequency (Hz),output current (mA),flow (" + first.flowUnit + "),volume (" + first.volumeUnit +
         ")";
}

std::string CsvLine(const std::string& time, const LiveValues& values) {
  return time + ',' + Fixed(values.frequencyHz, 2) + ',' + Fixed(values.outputMa, 2) + ',' +
         Fixed(values.flow, 2) + ',' + (values.volume ? Fixed(*values.volume, 2) : "");
}

std::string TextLine(const std::string& time, const LiveValues& values) {
  return time + "  " + Fixed(values.frequencyHz, 2) + " Hz  " + Fixed(values.outputMa, 2) + " mA  " +
         Fixed(values.flow, 2) + ' ' + values.flowUnit + "  " +
         (values.volume ? Fixed(*values.volume, 2) + ' ' + values.volumeUnit : "-");
}

// Waits until `due` on the monotonic clock, in short slices so that Ctrl-C
// ends the wait soon. Samples are due at whole intervals from the first, so
// the time a sample takes does not make the series drift.
void WaitUntil(Environment& environment, std::chrono::milliseconds due) {
  for (auto now = environment.clock.monotonic(); now < due && !environment.interrupted();
       now = environment.clock.monotonic())
    environment.clock.pause(std::min(due - now, kWaitSlice));
}

class CsvOutput {
 public:
  CsvOutput(const std::string& path, std::ostream& out) : path_(path), out_(path == "-" ? &out : nullptr) {
    if (!out_ && !path.empty()) {
      file_.open(platform::PathFromUtf8(path), std::ios::out | std::ios::trunc);
      out_ = file_.is_open() ? &file_ : nullptr;
    }
  }
  bool wanted() const { return !path_.empty(); }
  bool open() const { return out_ != nullptr; }
  bool toStandardOutput() const { return path_ == "-"; }
  // False when the line did not reach the file.
  bool Write(const std::string& line) {
    *out_ << line << '\n' << std::flush;
    return static_cast<bool>(*out_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::ofstream file_;
  std::ostream* out_;
};

}  // namespace

Outcome RunMonitor(const Request& request, Context& context) {
  auto& link = context.meter;
  auto& environment = context.environment;
  if (auto outcome = link.Select(request.id); !outcome.ok()) return outcome;
  if (auto outcome = link.ReadBlock(); !outcome.ok()) return outcome;

  CsvOutput csv(request.csv, context.console().out);
  if (csv.wanted() && !csv.open())
    return Fail(Result::BadUsage,
                "cannot write the CSV file " + request.csv + "; check the folder and its rights");
  const auto interval = std::chrono::milliseconds(std::llround(request.intervalSeconds * 1000));

  environment.watchInterrupts(true);
  Outcome outcome = Done();
  const auto start = environment.clock.monotonic();
  for (long taken = 0; !request.count || taken < *request.count; ++taken) {
    if (taken > 0) WaitUntil(environment, start + taken * interval);
    if (environment.interrupted()) break;
    const std::string time = meter::UtcTimestamp(environment.clock.wallTime());
    LiveValues values;
    const auto read = ReadLiveValues(link.operations(), link.block(), context.config, values);
    if (outcome = FromOperation(read, link.lookup(), link.selectedId(), "reading its live values");
        !outcome.ok())
      break;
    if (!csv.toStandardOutput()) context.console().out << TextLine(time, values) << std::endl;
    if (csv.wanted() &&
        ((taken == 0 && !csv.Write(CsvHeader(values))) || !csv.Write(CsvLine(time, values)))) {
      outcome = Fail(Result::OutputFailed, "cannot write to the CSV file " + csv.path() +
                                               " (disk full?); the samples before this one are in it");
      break;
    }
  }
  environment.watchInterrupts(false);
  return outcome;
}

}  // namespace cli
