#include "meter/fleet_update.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace meter {

std::string_view Describe(FleetResult result) {
  switch (result) {
    case FleetResult::Done:
      return "done";
    case FleetResult::Failed:
      return "failed";
    case FleetResult::NotStarted:
      return "not started";
  }
  return "?";
}

std::string_view Describe(SettingsFate fate) {
  switch (fate) {
    case SettingsFate::Kept:
      return "kept";
    case SettingsFate::Restored:
      return "restored";
    case SettingsFate::NotRestored:
      return "not restored";
    case SettingsFate::NotChecked:
      return "not checked";
  }
  return "?";
}

namespace {

// The queue the workers take their meters from. Taking the next meter and
// stopping after a failure go under one mutex: once a failure is told, no
// worker starts another meter.
class Queue {
 public:
  Queue(const FleetPlan& plan, FleetFront& front) : plan_(plan), front_(front) {}

  std::optional<std::size_t> Next() {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (stopped_ || next_ >= plan_.meters.size()) return std::nullopt;
    if (front_.StopWanted()) {
      stopped_ = true;
      why_ = "stopped before it started; nothing was sent to it";
      return std::nullopt;
    }
    return next_++;
  }

  void Ended(const FleetRow& row) {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (row.result == FleetResult::Failed && !plan_.keepGoing && !stopped_) {
      stopped_ = true;
      why_ = "not started after the failure of the meter before it; nothing was sent to it";
    }
  }

  // Why the meters left in the queue were not started.
  std::string Why() {
    const std::lock_guard<std::mutex> guard(mutex_);
    return why_;
  }

 private:
  const FleetPlan& plan_;
  FleetFront& front_;
  std::mutex mutex_;
  std::size_t next_ = 0;
  bool stopped_ = false;
  std::string why_;
};

}  // namespace

std::vector<FleetRow> RunFleetUpdate(const FleetPlan& plan, const FleetSetup& setup, FleetFront& front) {
  std::vector<FleetRow> rows(plan.meters.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].uniqueId = plan.meters[i].uniqueId;
  Queue queue(plan, front);
  // Each worker writes only the rows of the meters it took.
  const auto work = [&] {
    while (const auto next = queue.Next()) {
      rows[*next] = UpdateOneOfMany(plan.meters[*next], setup, front);
      front.Ended(rows[*next]);
      queue.Ended(rows[*next]);
    }
  };
  const auto workers = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(plan.jobs, 1)), 1,
                                               std::max<std::size_t>(rows.size(), 1));
  if (workers == 1) {
    work();
  } else {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(work);
  }
  const auto why = queue.Why();
  for (auto& row : rows)
    if (row.result == FleetResult::NotStarted && row.message.empty()) row.message = why;
  return rows;
}

}  // namespace meter
