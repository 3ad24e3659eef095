/*
 * Turns an update step into text and back through one constant table. Describe and StepName share
 * the search in Of, while StepNamed scans the same rows by name. The table is the only data and
 * does not change, so calls need no order.
 */
#include "meter/update_steps.h"

#include <array>
#include <utility>

namespace meter {
namespace {

struct StepWords {
  UpdateStep step;
  std::string_view name;
  std::string_view words;
};

// The last row is also what Of falls back to, so moving Finished changes that result. A new step
// needs its own row and a larger array size.
constexpr std::array<StepWords, 15> kSteps{{
    {UpdateStep::Read, "Read", "reading the meter"},
    {UpdateStep::Backup, "Backup", "saving the backup"},
    {UpdateStep::CheckHexFile, "CheckHexFile", "checking the HEX file"},
    {UpdateStep::Programmer, "Programmer", "programming the firmware"},
    {UpdateStep::WaitForFirmware, "WaitForFirmware", "waiting for the new firmware"},
    {UpdateStep::Defaults, "Defaults", "the defaults of the new firmware"},
    {UpdateStep::WriteBack, "WriteBack", "writing the settings back"},
    {UpdateStep::FactoryRequest, "FactoryRequest", "the factory values request"},
    {UpdateStep::WaitForRestart, "WaitForRestart", "waiting for the meter to restart"},
    {UpdateStep::ResetVolume, "ResetVolume", "resetting the volume"},
    {UpdateStep::ReadBack, "ReadBack", "reading the meter again"},
    {UpdateStep::Compare, "Compare", "comparing with the backup"},
    {UpdateStep::Restore, "Restore", "restoring the settings"},
    {UpdateStep::Verify, "Verify", "verifying the settings"},
    {UpdateStep::Finished, "Finished", "finished"},
}};

const StepWords& Of(UpdateStep step) {
  for (const auto& entry : kSteps)
    if (entry.step == step) return entry;
  // Reached only for a value without a row, which then reads as "finished".
  return kSteps.back();
}

}  // namespace

std::string_view Describe(UpdateStep step) {
  return Of(step).words;
}
std::string_view StepName(UpdateStep step) {
  return Of(step).name;
}

std::optional<UpdateStep> StepNamed(std::string_view name) {
  // The match is exact, case included: "WriteBack" finds its step, "writeback" gives nothing.
  for (const auto& entry : kSteps)
    if (entry.name == name) return entry.step;
  return std::nullopt;
}

}  // namespace meter
