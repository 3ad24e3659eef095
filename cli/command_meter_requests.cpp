// reset-volume and factory-values: the user screen's "Reset Volume" and
// "Factory Values", as recorded changes.
#include <chrono>
#include <ostream>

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

}  // namespace

Outcome RunResetVolume(const Request& request, Context& context) {
  auto& link = context.meter;
  if (auto outcome = link.Select(request.id); !outcome.ok()) return outcome;
  if (auto outcome = ConfirmChange(context, Command::ResetVolume, request.yes); !outcome.ok()) return outcome;
  auto outcome = MakeRecordedChange(context, meter::operation::kResetVolume, nullptr, "resetting its volume", [&] {
    return link.operations().ResetVolume(meter::Maintenant(context.environment.clock));
  });
  if (outcome.ok()) context.console().out << "The volume of the meter " << IdText(link.selectedId()) << " is reset\n";
  return outcome;
}

Outcome RunFactoryValues(const Request& request, Context& context) {
  auto& link = context.meter;
  if (auto outcome = link.Select(request.id); !outcome.ok()) return outcome;
  if (auto outcome = link.ReadBlock(); !outcome.ok()) return outcome;
  if (auto outcome = ConfirmChange(context, Command::FactoryValues, request.yes); !outcome.ok()) return outcome;
  const meter::BlockImage before = link.block().ParamsLus;
  auto outcome = MakeRecordedChange(context, meter::operation::kFactoryValues, &before,
                                    "putting back its factory values", [&]() -> meter::ChangeOutcome {
                                      auto result = link.operations().FactoryValues();
                                      if (!result.ok()) return result;
                                      context.environment.clock.pause(kRestart);
                                      // The block it holds now, for the log; the request itself was sent.
                                      if (!link.operations().ReadBlock().ok()) return result;
                                      return {result, link.block().ParamsLus};
                                    });
  if (outcome.ok())
    context.console().out << "The meter " << IdText(link.selectedId()) << " holds its factory values\n";
  return outcome;
}

}  // namespace cli
