#pragma once
// dorvane's face of the firmware update flow (meter/update_engine.h): the
// step on the status line (its pauses counted down there by the clock), the
// meter reached through the session, and fwloader started beside the
// program as the update has always started it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/exchange_progress.h"
#include "app/maintenance_defaults.h"
#include "meter/update_engine.h"

namespace app {

class Session;

class WindowUpdateFront : public meter::UpdateFront {
 public:
  // `restore` asks whether the differences found are restored.
  WindowUpdateFront(Session& session, std::function<bool(const std::vector<meter::Difference>&)> restore);

  void Entering(meter::UpdateStep step) override;
  void Pausing(meter::UpdateStep step, std::chrono::milliseconds duration) override;
  bool RestoreDifferences(const std::vector<meter::Difference>& differences) override;
  meter::DefaultValueScreen& Defaults() override { return defaults_; }

 private:
  Session& session_;
  std::function<bool(const std::vector<meter::Difference>&)> restore_;
  MaintenanceDefaults defaults_;
  ExchangeProgress::Stage stage_;
};

// The selected meter (or the one `uniqueId` names, in its boot loader) for the
// flow, programmed with `hexPath`; `read` reads it into the screens.
meter::UpdateMeter WindowUpdateMeter(Session& session, std::int32_t uniqueId, const std::string& hexPath,
                                     std::function<meter::OperationResult()> read);

// An update of `hexPath` whose file is checked before the meter is sent into
// its boot loader.
meter::UpdatePlan CheckedPlan(Session& session, const std::string& hexPath);

}  // namespace app
