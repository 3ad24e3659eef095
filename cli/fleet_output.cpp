/*
 * Shows an update of many meters while it runs and after it ends. During the run, workers report
 * steps and results to FleetProgress, which writes them to the error stream under one mutex and
 * notices Ctrl-C on the way. Afterwards the finished rows go to the output stream, as an aligned
 * text table or as a JSON array. An unknown value appears as "?" or "-" in the table, but mostly
 * as null in the JSON.
 */
#include "cli/fleet_output.h"

#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/unique_id.h"
#include "platform/utf8_path.h"

namespace cli {

namespace {

std::string Firmware(const meter::FleetRow& row) {
  return (row.firmwareBefore.empty() ? "?" : row.firmwareBefore) + " → " +
         (row.firmwareAfter.empty() ? "?" : row.firmwareAfter);
}

std::string Serial(const meter::FleetRow& row) {
  return row.serialNumber ? std::to_string(*row.serialNumber) : "?";
}

// Columns on a terminal: a character of UTF-8 text is its lead byte.
std::size_t Width(const std::string& text) {
  std::size_t width = 0;
  // The arrow in the firmware column is three bytes, of which two are continuation bytes, so it
  // counts as one column.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}

using Cells = std::array<std::string, 7>;

// A message of several paragraphs (the programmer's failure) on one line: a
// line break would tear the table apart.
std::string OneLine(const std::string& text) {
  std::string line;
  bool blank = false;
  for (const char c : text) {
    if (c == '\n' || c == '\r' || c == ' ') {
      // A blank is only remembered here and written when a further character follows. So
      // "a\r\n\r\nb " becomes "a b": a run gives one space, and leading or trailing blanks give
      // none.
      blank = !line.empty();
      continue;
    }
    if (blank) line += ' ';
    blank = false;
    line += c;
  }
  return line;
}

Cells CellsOf(const meter::FleetRow& row) {
  return {IdText(row.uniqueId),
          Serial(row),
          Firmware(row),
          std::string(meter::Describe(row.result)),
          std::string(meter::Describe(row.settings)),
          row.backup.empty() ? "-" : platform::Utf8FromPath(row.backup),
          row.message.empty() ? "-" : OneLine(row.message)};
}

}  // namespace

// Takes no lock itself, because its callers already hold the mutex and std::mutex cannot be locked
// twice by one thread. Once set, stopped_ stays set, which keeps the message below from being
// repeated.
bool FleetProgress::Interrupted() {
  if (stopped_) return true;
  if (!context_.environment.interrupted()) return false;
  stopped_ = true;
  // Said at once: a technician who hears nothing presses Ctrl-C again.
  context_.console().err << kProgram
                         << ": Ctrl-C: no further meter is started; the meters under way finish their "
                            "update first\n"
                         << std::flush;
  return true;
}

void FleetProgress::Entering(std::uint32_t uniqueId, meter::UpdateStep step) {
  const std::lock_guard<std::mutex> guard(mutex_);
  // Called for its message alone, and ahead of the terminal test, so that Ctrl-C is announced even
  // when progress lines are not shown.
  Interrupted();
  if (!context_.console().errorIsTerminal || step == meter::UpdateStep::Finished) return;
  std::string what(meter::Describe(step));
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
  context_.console().err << IdText(uniqueId) << ": " << what << "...\n" << std::flush;
}

void FleetProgress::Ended(const meter::FleetRow& row) {
  const std::lock_guard<std::mutex> guard(mutex_);
  Interrupted();
  if (!context_.console().errorIsTerminal) return;
  context_.console().err << IdText(row.uniqueId) << ": " << meter::Describe(row.result)
                         << (row.message.empty() ? "" : " (" + row.message + ")") << '\n'
                         << std::flush;
}

bool FleetProgress::StopWanted() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return Interrupted();
}

// Tells what an earlier call already noticed and does not ask for Ctrl-C again, so an interrupt
// that came after the last worker call is not counted.
bool FleetProgress::stopped() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return stopped_;
}

void PrintFleetTable(const std::vector<meter::FleetRow>& rows, std::ostream& out) {
  std::vector<Cells> lines{{"ID", "SERIAL", "FIRMWARE", "RESULT", "SETTINGS", "BACKUP", "MESSAGE"}};
  for (const auto& row : rows) lines.push_back(CellsOf(row));
  std::array<std::size_t, 7> widths{};
  // The headings are one of the lines measured, so a column is at least as wide as its title and
  // the subtraction below cannot wrap around.
  for (const auto& line : lines)
    for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], Width(line[i]));
  for (const auto& line : lines) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // With a widest cell of 5, "ID" gets 5 - 2 + 2 = 5 spaces, so the next column starts two
      // past the widest cell.
      text += line[i];
      // The last column runs on; the others are padded to line up.
      if (i + 1 < line.size()) text += std::string(widths[i] - Width(line[i]) + 2, ' ');
    }
    out << text << '\n';
  }
}

void PrintFleetJson(const std::vector<meter::FleetRow>& rows, std::ostream& out) {
  using json = nlohmann::ordered_json;
  // Made an array explicitly, so that no rows print as [] and not as null.
  json array = json::array();
  // A default-constructed json is null, which lets a reader tell an unknown value from a text. The
  // message does not go through this and stays an empty string.
  const auto textOrNull = [](const std::string& text) { return text.empty() ? json() : json(text); };
  for (const auto& row : rows)
    array.push_back({
        {"id", row.uniqueId},
        {"serial", row.serialNumber ? json(*row.serialNumber) : json()},
        {"firmware_before", textOrNull(row.firmwareBefore)},
        {"firmware_after", textOrNull(row.firmwareAfter)},
        {"result", meter::Describe(row.result)},
        {"settings", meter::Describe(row.settings)},
        {"backup", textOrNull(platform::Utf8FromPath(row.backup))},
        {"message", row.message},
    });
  out << array.dump(2) << '\n';
}

}  // namespace cli
