#pragma once
// What `update` shows of many meters: a progress line per meter and step on a
// terminal, and at the end one row per meter, as a table or as JSON.
#include <mutex>
#include <ostream>
#include <vector>

#include "cli/commands.h"
#include "meter/fleet_update.h"

namespace cli {

// Progress lines, each whole and prefixed by its meter, however many
// workers tell their steps at once; Ctrl-C read for the flow, and said once
// as soon as a worker meets it.
class FleetProgress : public meter::FleetFront {
 public:
  explicit FleetProgress(Context& context) : context_(context) {}
  void Entering(std::uint32_t uniqueId, meter::UpdateStep step) override;
  void Ended(const meter::FleetRow& row) override;
  bool StopWanted() override;
  // Whether Ctrl-C stopped the run.
  bool stopped();

 private:
  // True once Ctrl-C came; the first time, says what becomes of the meters.
  // Called under `mutex_`.
  bool Interrupted();

  Context& context_;
  std::mutex mutex_;
  bool stopped_ = false;
};

// One line per meter: id, serial number, firmware before → after, result,
// settings, backup, message; under a line of headings.
void PrintFleetTable(const std::vector<meter::FleetRow>& rows, std::ostream& out);
// An array of objects with the keys id, serial, firmware_before,
// firmware_after, result, settings, backup, message.
void PrintFleetJson(const std::vector<meter::FleetRow>& rows, std::ostream& out);

}  // namespace cli
