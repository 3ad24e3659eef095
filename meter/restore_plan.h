#pragma once
// What restoring a settings file writes to a meter, worked out before anything
// is sent: the file's block, with what belongs to the meter kept as the meter
// has it, and the defaults that the meter's firmware needs when the file comes
// from an older firmware. The write itself goes through the operation layer.
// A plan never asks the meter for its factory values, and never leaves such a
// request pending: the reset that follows the write would carry it out.
#include <optional>
#include <string>
#include <vector>

#include "meter/factory_defaults.h"
#include "meter/settings_compare.h"
#include "meter/settings_table.h"

namespace meter {

struct RestoreOptions {
  // The file's serial number is written only when asked; otherwise the meter
  // keeps its own.
  bool withSerialNumber = false;
};

struct RestorePlan {
  // ParamsLus: the meter's block as read; ParamsAEcrire: the block to send.
  ParameterBlock block;
  // For EcritParams: non-zero sends the serial number with the block.
  int NumeroSerie = 0;
  std::optional<double> fileVersion, meterVersion;
  bool defaultsApplied = false;
  // What the plan did beyond copying the file, one sentence each, for the user.
  std::vector<std::string> notes;
  // From the meter's block to the block to send, by setting.
  std::vector<Difference> changes;
};

// The plan for writing `file` (a block from a settings file) to a meter whose
// block reads `meter`. The firmware's version bytes and the factory-values
// request bytes always stay the meter's: writing another firmware's version
// or a stale request byte could never be a setting; a request that the meter
// holds (both bytes 0) is cleared instead, and a note says so. `screen` answers
// SetDefaultValue for a file from firmware up to 1.52 (valve tables) and
// below 1.5 (calibration range).
RestorePlan PlanRestore(const BlockImage& meter, const BlockImage& file, const RestoreOptions& options,
                        DefaultValueScreen& screen);

// The plan for putting the settings of `backup`, saved just before a firmware
// update, back into the meter that the update left as `meter`: the backup's
// settings with the defaults the new firmware needs, the meter's own serial
// number, and the dates the update stamped (programming date, volume reset)
// kept as the meter has them.
RestorePlan PlanRestoreAfterUpdate(const BlockImage& meter, const BlockImage& backup,
                                   DefaultValueScreen& screen);

}  // namespace meter
