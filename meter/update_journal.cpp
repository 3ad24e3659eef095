/*
 * Turns an update journal into JSON text on disk and back, and judges whether an unfinished one
 * still fits its meter. Writing goes through ToJson into one atomic file replacement; reading
 * parses the file and passes through FromJson, which checks each field before a journal is handed
 * out. Failures come back as words for the user. No state is kept between calls, so the file alone
 * carries an update across a power cut.
 */
#include "meter/update_journal.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "config/atomic_file.h"
#include "meter/unique_id_text.h"
#include "platform/file_digest.h"
#include "platform/utf8_path.h"

namespace meter {

namespace {

using nlohmann::json;

// The keys here are the ones FromJson looks up, so both change together. The step is stored by
// name, which FromJson turns back through StepNamed.
json ToJson(const UpdateJournal& journal) {
  return {{"format", kJournalFormat},
          {"format_version", kJournalFormatVersion},
          {"unique_id", UniqueIdText(journal.uniqueId)},
          {"serial_number", journal.serialNumber},
          {"started_at", journal.startedAt},
          {"hex_file", platform::Utf8FromPath(journal.hexFile)},
          {"hex_sha256", journal.hexSha256},
          {"firmware_before", journal.firmwareBefore},
          {"backup", platform::Utf8FromPath(journal.backup)},
          {"step", StepName(journal.step)},
          {"finished", journal.finished}};
}

// The journal in `document`, or why it is not one.
std::string FromJson(const json& document, UpdateJournal& journal) {
  // value() throws on anything but an object, so the type is tested first: a file holding just []
  // gets this answer instead of the exception's.
  if (!document.is_object() || document.value("format", "") != kJournalFormat)
    return "it is not a Dorvane update journal";
  // Only an exact match passes; a missing version counts as 0 and is refused.
  if (document.value("format_version", 0) != kJournalFormatVersion)
    return "its format version is not " + std::to_string(kJournalFormatVersion);
  const std::string id = document.value("unique_id", "");
  // This check keeps stoul from throwing std::invalid_argument or std::out_of_range, which
  // ReadJournal does not catch. Eight digits also always fit 32 bits: "0000002A" gives 42.
  if (id.size() != 8 || id.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
    return "its unique id is not 8 hex digits";
  journal.uniqueId = static_cast<std::uint32_t>(std::stoul(id, nullptr, 16));
  const auto step = StepNamed(document.value("step", ""));
  if (!step) return "its step is not one of the update's";
  journal.step = *step;
  // From here on at() throws when a key is missing and get() when its type is wrong; ReadJournal
  // turns both into a refusal.
  journal.serialNumber = document.at("serial_number").get<std::int32_t>();
  journal.startedAt = document.at("started_at").get<std::string>();
  journal.hexFile = platform::PathFromUtf8(document.at("hex_file").get<std::string>());
  journal.hexSha256 = document.at("hex_sha256").get<std::string>();
  journal.firmwareBefore = document.at("firmware_before").get<std::string>();
  journal.backup = platform::PathFromUtf8(document.at("backup").get<std::string>());
  journal.finished = document.at("finished").get<bool>();
  if (journal.backup.empty()) return "it names no backup";
  return {};
}

}  // namespace

std::filesystem::path JournalFolderBeside(const std::filesystem::path& operationsLog) {
  return operationsLog.parent_path() / "updates";
}

std::filesystem::path JournalFile(const std::filesystem::path& folder, std::uint32_t uniqueId) {
  // Id 0x12345678 gives 12345678.json, so a meter's next update replaces its earlier journal.
  return folder / (UniqueIdText(uniqueId) + ".json");
}

std::string WriteJournal(const std::filesystem::path& file, const UpdateJournal& journal) {
  std::error_code error;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(file.parent_path(), error);
  if (error)
    return "cannot make the folder " + platform::Utf8FromPath(file.parent_path()) + ": " + error.message();
  if (!config::WriteFileAtomically(file, ToJson(journal).dump(2) + "\n"))
    return "cannot write " + platform::Utf8FromPath(file);
  return {};
}

JournalReading ReadJournal(const std::filesystem::path& file) {
  JournalReading reading;
  std::ifstream in(file, std::ios::binary);
  if (!in) return reading;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  UpdateJournal journal;
  try {
    const auto why = FromJson(json::parse(bytes.str()), journal);
    if (!why.empty()) {
      reading.refused = platform::Utf8FromPath(file) + " is refused: " + why;
      // The half-filled local journal is dropped, so the caller never sees it beside a refusal.
      return reading;
    }
  } catch (const json::exception&) {
    // An empty or truncated file ends here too, since parse throws on it.
    reading.refused = platform::Utf8FromPath(file) + " is refused: it is not a well-formed update journal";
    return reading;
  }
  reading.journal = journal;
  return reading;
}

std::optional<std::string> FileSha256(const std::filesystem::path& file) {
  return platform::FileSha256(file);
}

std::optional<std::string> JournalDoubt(const UpdateJournal& journal, std::int32_t serialNumber) {
  // The serial number comes first: for another meter's journal, the state of its files says
  // nothing.
  if (journal.serialNumber != serialNumber)
    return "the journal is of the meter with serial number " + std::to_string(journal.serialNumber) +
           ", and this meter's is " + std::to_string(serialNumber);
  std::error_code error;
  if (!std::filesystem::is_regular_file(journal.backup, error))
    return "its backup " + platform::Utf8FromPath(journal.backup) + " is missing";
  const auto sha = FileSha256(journal.hexFile);
  if (!sha) return "its HEX file " + platform::Utf8FromPath(journal.hexFile) + " cannot be read";
  // Compared as text, so both sides need the same lower-case hex.
  if (*sha != journal.hexSha256)
    return "its HEX file " + platform::Utf8FromPath(journal.hexFile) + " has changed since the update began";
  return std::nullopt;
}

}  // namespace meter
