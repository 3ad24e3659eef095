#pragma once
// The journal of a firmware update: one small JSON file per meter, beside the
// operations log in the state folder ($XDG_STATE_HOME/dorvane/updates/
// <unique id>.json), rewritten atomically at every step from the backup to
// the end and marked finished at the end. A power cut leaves it unfinished:
// the next program that meets the meter finds it and finishes the update from
// the step it names, with the settings of the backup made before the update
// (never a backup taken from the damaged meter after the cut).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "meter/update_steps.h"

namespace meter {

inline constexpr std::string_view kJournalFormat = "dorvane-update-journal";
inline constexpr int kJournalFormatVersion = 1;

struct UpdateJournal {
  std::uint32_t uniqueId = 0;
  std::int32_t serialNumber = 0;
  std::string startedAt;  // UTC, ISO 8601
  std::filesystem::path hexFile;
  std::string hexSha256;  // lower-case hex
  std::string firmwareBefore;
  std::filesystem::path backup;          // the settings from before the update
  UpdateStep step = UpdateStep::Backup;  // the last step completed
  bool finished = false;
};

// The journals' folder for an operations log: "updates" beside it.
std::filesystem::path JournalFolderBeside(const std::filesystem::path& operationsLog);
// <folder>/<8 hex digits of the id>.json
std::filesystem::path JournalFile(const std::filesystem::path& folder, std::uint32_t uniqueId);

// Writes `journal` so that the file is wholly old or wholly new; the error in
// words, or empty.
std::string WriteJournal(const std::filesystem::path& file, const UpdateJournal& journal);

struct JournalReading {
  std::optional<UpdateJournal> journal;  // nothing when absent or refused
  std::string refused;                   // why the file is not a journal; empty otherwise
};
// Reads a journal; no file is no journal and no refusal.
JournalReading ReadJournal(const std::filesystem::path& file);

// The SHA-256 of a file's bytes in lower-case hex; nothing when it cannot be read.
std::optional<std::string> FileSha256(const std::filesystem::path& file);

// Why an unfinished journal cannot be followed for the meter with serial
// number `serialNumber` (its backup gone, its HEX file changed or gone, or
// another meter's serial number), in words; nothing when it can.
std::optional<std::string> JournalDoubt(const UpdateJournal& journal, std::int32_t serialNumber);

}  // namespace meter
