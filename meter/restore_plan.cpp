/*
 * Works out the block to write to a meter when a settings file is restored, without sending
 * anything. The plan starts as a copy of the meter's block, takes the file's bytes within the read
 * ranges, and then puts back or corrects the bytes that must not come from the file. Each later
 * step overrides an earlier one, so their order is part of the result. The list of changes is made
 * from the finished block, and the notes tell the user which special cases applied.
 */
#include "meter/restore_plan.h"

#include <string>

#include "meter/firmware_version.h"
#include "meter/parameter_map.h"
#include "meter/read_ranges.h"

namespace meter {

namespace {

// Bytes that stay as the meter has them, whatever the file holds.
constexpr int kMetersOwn[] = {pm::kVersionMinor, pm::kVersionMajor, pm::kFactoryRequestA,
                              pm::kFactoryRequestB};

std::string VersionText(const BlockImage& image) {
  return VersionText(BlockOf(image));
}

// The file's block, with the defaults applied when it comes from an older
// firmware than the meter runs.
BlockImage FileBlockForMeter(const BlockImage& meter, const BlockImage& file, DefaultValueScreen& screen,
                             RestorePlan& plan) {
  const auto fileText = VersionText(file), meterText = VersionText(meter);
  // Without both versions there is no telling which is older, so the file's block is used as it
  // is. The note is left out when both version texts are the same.
  if (!plan.fileVersion || !plan.meterVersion) {
    if (fileText != meterText)
      plan.notes.push_back("The firmware version of the file (" + fileText + ") or of the meter (" +
                           meterText + ") cannot be read: no defaults were applied.");
    return file;
  }
  if (*plan.fileVersion < *plan.meterVersion) {
    // The defaults go into a copy, so the file's own image stays as read for the later check of
    // its request bytes.
    auto block = BlockOf(file);
    SetDefaultValue(*plan.fileVersion, block, screen);
    plan.defaultsApplied = true;
    plan.notes.push_back("The file comes from firmware " + fileText + " and the meter runs " + meterText +
                         ": the defaults that firmware " + meterText + " needs were applied.");
    return block.ParamsAEcrire;
  }
  // Equal versions pass through here without a note.
  if (*plan.fileVersion > *plan.meterVersion)
    plan.notes.push_back("The file comes from firmware " + fileText + ", newer than the meter's " +
                         meterText + ": its settings are written as they are.");
  return file;
}

// A meter that holds 0 in both request bytes carries out the factory values
// at its next reset: a factory-values request whose reset never came. The
// restore's own reset would then replace every restored setting, so the plan
// clears the request: with the file's bytes when they hold no request, or
// else with the value of an erased cell.
constexpr std::uint8_t kNoRequest = 0xFF;

// Both bytes must be 0; a single 0 does not count as a request.
bool FactoryValuesRequested(const BlockImage& image) {
  return image[pm::kFactoryRequestA] == 0 && image[pm::kFactoryRequestB] == 0;
}

void ClearPendingFactoryRequest(const BlockImage& meter, const BlockImage& file, RestorePlan& plan) {
  if (!FactoryValuesRequested(meter)) return;
  auto& image = plan.block.ParamsAEcrire;
  for (const int i : {pm::kFactoryRequestA, pm::kFactoryRequestB}) {
    const auto at = static_cast<std::size_t>(i);
    // The pair is judged as a whole: a file with 0 and 0 gives 0xFF in both, while one with 0 and
    // 5 is copied as 0 and 5.
    image[at] = FactoryValuesRequested(file) ? kNoRequest : file[at];
  }
  plan.notes.push_back(
      "The meter held a factory-values request that its reset had not carried out yet (bytes 63 and 64 both "
      "0): "
      "it is cleared, so that the reset after the restore keeps the restored settings.");
}

void KeepOrTakeSerialNumber(const BlockImage& meter, const RestoreOptions& options, RestorePlan& plan) {
  auto& image = plan.block.ParamsAEcrire;
  const auto meterSerial = BlockOf(meter).ReadLongParams(pm::kSerialNumber);
  // Read from the plan's image, which holds the file's bytes at this point; it has to happen
  // before the loop below puts the meter's serial number back.
  const auto fileSerial = BlockOf(image).ReadLongParams(pm::kSerialNumber);
  if (options.withSerialNumber) {
    plan.NumeroSerie = -1;
    if (fileSerial != meterSerial)
      plan.notes.push_back("The serial number becomes the file's: " + std::to_string(fileSerial) + " (was " +
                           std::to_string(meterSerial) + ").");
    return;
  }
  // The end address is included, unlike in a usual half-open loop.
  for (int i = pm::kSerialNumber; i <= pm::kSerialNumberEnd; ++i)
    image[static_cast<std::size_t>(i)] = meter[static_cast<std::size_t>(i)];
  if (fileSerial != meterSerial)
    plan.notes.push_back("The meter keeps its serial number " + std::to_string(meterSerial) +
                         " (the file's is " + std::to_string(fileSerial) + ").");
}

}  // namespace

RestorePlan PlanRestore(const BlockImage& meter, const BlockImage& file, const RestoreOptions& options,
                        DefaultValueScreen& screen) {
  RestorePlan plan;
  // Starting from the meter's block keeps its own values in the bytes outside the read ranges,
  // which the copy below does not touch.
  plan.block = BlockOf(meter);
  // Both versions must be set before FileBlockForMeter, which reads them from the plan to decide
  // on the defaults.
  plan.fileVersion = VersionNumerique(BlockOf(file));
  plan.meterVersion = VersionNumerique(plan.block);
  const BlockImage source = FileBlockForMeter(meter, file, screen, plan);
  auto& image = plan.block.ParamsAEcrire;
  for (const auto range : kReadRanges)
    for (int i = range.first; i <= range.last; ++i)
      image[static_cast<std::size_t>(i)] = source[static_cast<std::size_t>(i)];
  // Comes after the copy, which may have overwritten these bytes, and before the pending request
  // is cleared: run later, it would bring the meter's two zeros back.
  for (const int i : kMetersOwn) image[static_cast<std::size_t>(i)] = meter[static_cast<std::size_t>(i)];
  ClearPendingFactoryRequest(meter, file, plan);
  KeepOrTakeSerialNumber(meter, options, plan);
  plan.changes = CompareBlocks(meter, image);
  return plan;
}

RestorePlan PlanRestoreAfterUpdate(const BlockImage& meter, const BlockImage& backup,
                                   DefaultValueScreen& screen) {
  RestorePlan plan = PlanRestore(meter, backup, {}, screen);
  auto& image = plan.block.ParamsAEcrire;
  // Two dates of four bytes each keep the meter's present value instead of the backup's.
  for (const int first : {pm::kModificationDate, pm::kVolumeResetDate})
    for (int i = first; i < first + 4; ++i)
      image[static_cast<std::size_t>(i)] = meter[static_cast<std::size_t>(i)];
  // Compared again because the list from PlanRestore was made before the dates were put back and
  // could still show them as changes.
  plan.changes = CompareBlocks(meter, image);
  return plan;
}

}  // namespace meter
