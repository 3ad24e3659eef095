#pragma once
// dorvane-cli's face of the firmware update flow (meter/update_engine.h): a
// progress line per step on a terminal, the meter reached through the run's
// link, fwloader in batch mode, Ctrl-C read between steps, and the words of
// an update that did not finish.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/progress.h"
#include "meter/block_defaults.h"
#include "meter/update_engine.h"

namespace cli {

class UpdateProgress : public meter::UpdateFront {
 public:
  // `restore` answers whether the differences found are restored.
  UpdateProgress(Context& context, std::function<bool(const std::vector<meter::Difference>&)> restore);

  void Entering(meter::UpdateStep step) override;
  bool RestoreDifferences(const std::vector<meter::Difference>& differences) override;
  meter::DefaultValueScreen& Defaults() override;
  bool StopWanted() override;

 private:
  Context& context_;
  std::function<bool(const std::vector<meter::Difference>&)> restore_;
  std::unique_ptr<Progress> line_;
  std::optional<meter::BlockDefaults> defaults_;
};

// The selected meter for the flow, programmed with `hexFile`.
meter::UpdateMeter UpdateMeterOf(Context& context, const std::string& hexFile);

// An update of `hexFile` whose file is checked before the meter is sent into
// its boot loader.
meter::UpdatePlan CheckedPlan(Context& context, const std::string& hexFile);

// Runs the flow with Ctrl-C watched, so that it cannot end the program while
// fwloader rewrites the flash.
meter::UpdateOutcome RunWatched(Context& context, meter::UpdateMeter& meter, const meter::UpdatePlan& plan,
                                UpdateProgress& front);

// The outcome of a flow that did not finish, with what to do next; `doing`
// names the work in messages ("updating its firmware").
Outcome FailedUpdate(Context& context, const meter::UpdateOutcome& outcome, const std::string& doing);

// The HEX file a command names, refused before anything is read: unreadable,
// or a path that fwloader would cut.
std::optional<Outcome> RefusedHexFile(Context& context, const std::string& file);

}  // namespace cli
