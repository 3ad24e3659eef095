#pragma once
// The recorded samples as a CSV file: a header naming each column with its
// unit, one row per tick, the time in ISO 8601 UTC with milliseconds, numbers
// with a decimal point whatever the user's locale, and an empty cell for a
// figure the tick did not have. Fields holding a comma or a quote are quoted.
#include <filesystem>
#include <string>

#include "trend/sample_store.h"

namespace trend {

struct CsvUnits {
  int flowUnit = 0;        // flow and volume are given in this flow unit
  std::string flowName;    // its name, as the unit lists show it
  std::string volumeName;  // the name of its volume unit
};

// "2026-12-16T16:20:05.120Z"
std::string IsoUtc(std::int64_t timeMs);

std::string CsvText(const SampleStore& store, const CsvUnits& units);

// Replaces `path` in one step (temporary file and rename): a failed export
// leaves no half-written file. False when the file could not be written.
bool ExportCsv(const SampleStore& store, const CsvUnits& units, const std::filesystem::path& path);

}  // namespace trend
