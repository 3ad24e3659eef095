// reset-volume and factory-values: the user screen's "Reset Volume" and
// "Factory Values", as recorded changes.
#include <chrono>
#include <ostream>
#include <string>

#include "cli/change_question.h"
#include "cli/commands.h"
#include "cli/meter_change.h"
#include "cli/unique_id.h"
#include "meter/gestion_date.h"

namespace cli {

namespace {

// The meter restarts after the factory-values request; it is read again
// after the pause the main program leaves it.
constexpr std::chrono::seconds kRestart{3};
// How much longer it may take to answer again, asked once a second.
constexpr int kComeBackSeconds = 10;

// The meter answering again after its restart, found by the device list (which
// ends the lost replies of its restart) and its block read; the last failure
// when it does not within kComeBackSeconds.
meter::OperationResult ReadAfterRestart(Context& context) {
  auto& link = context.meter;
  const auto id = link.selectedId();
  meter::OperationResult read;
  read.outcome = meter::Outcome::NoAnswer;
  for (int second = 0; second <= kComeBackSeconds; ++second) {
    if (second > 0) context.environment.clock.pause(std::chrono::seconds(1));
    if (!link.Select(id).ok()) continue;
    read = link.operations().ReadBlock();
    if (read.ok()) break;
  }
  return read;
}

}  // namespace

Outcome RunResetVolume(const Request& request, Context& context) {
  auto& link = context.meter;
  if (auto outcome = link.Select(request.id); !outcome.ok()) return outcome;
  if (auto outcome = ConfirmChange(context, Command::ResetVolume, request.yes); !outcome.ok()) return outcome;
  auto outcome = MakeRecordedChange(
      context, meter::operation::kResetVolume, nullptr, "resetting its volume",
      [&] { return link.operations().ResetVolume(meter::LocalNow(context.environment.clock)); });
  if (outcome.ok())
    context.console().out << "The volume of the meter " << IdText(link.selectedId()) << " is reset\n";
  return outcome;
}

Outcome RunFactoryValues(const Request& request, Context& context) {
  auto& link = context.meter;
  if (auto outcome = link.Select(request.id); !outcome.ok()) return outcome;
  if (auto outcome = link.ReadBlock(); !outcome.ok()) return outcome;
  if (auto outcome = ConfirmChange(context, Command::FactoryValues, request.yes); !outcome.ok())
    return outcome;
  const meter::BlockImage before = link.block().ParamsLus;
  bool sent = false;
  auto outcome = MakeRecordedChange(context, meter::operation::kFactoryValues, &before,
                                    "putting back its factory values", [&]() -> meter::ChangeOutcome {
                                      auto result = link.operations().FactoryValues();
                                      if (!result.ok()) return result;
                                      sent = true;
                                      context.environment.clock.pause(kRestart);
                                      // Done only once the meter answers with the block it holds now.
                                      auto read = ReadAfterRestart(context);
                                      if (!read.ok()) return read;
                                      return {result, link.block().ParamsLus};
                                    });
  if (sent && !outcome.ok())
    return Fail(Result::MeterStopped, "the factory values were sent to the meter " +
                                          IdText(link.selectedId()) +
                                          ", but it does not answer since its restart (waited " +
                                          std::to_string(kRestart.count() + kComeBackSeconds) +
                                          " s); check it with dorvane-cli list");
  if (outcome.ok())
    context.console().out << "The meter " << IdText(link.selectedId()) << " holds its factory values\n";
  return outcome;
}

}  // namespace cli
