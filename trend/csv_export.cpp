/*
 * Turns a sample store into CSV text and writes it to disk. CsvText builds the whole document in
 * memory, a header and then one row per stored sample from oldest to newest, with ValueOf giving
 * each figure in the requested flow unit. ExportCsv hands the finished text to the atomic writer.
 */
#include "trend/csv_export.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "config/atomic_file.h"
#include "trend/series.h"

namespace trend {
namespace {

// Quotes a field only when its text needs it and doubles inner quotes: a"b becomes "a""b".
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The shortest text that reads back as the same single; to_chars never
// follows the locale.
void AppendNumber(std::string& out, float value) {
  // Adding nothing leaves the cell empty; the caller's comma still holds the column.
  if (!Measured(value)) return;
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec == std::errc()) out.append(buffer, end);
}

std::tm UtcOf(std::time_t seconds) {
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  return utc;
}

}  // namespace

std::string IsoUtc(std::int64_t timeMs) {
  // Floor division, so that a time before 1970 keeps a positive millisecond.
  std::int64_t seconds = timeMs / 1000;
  std::int64_t ms = timeMs % 1000;
  // For -1 the division gives 0 and remainder -1, which become second -1 and 999 ms:
  // 1969-12-31T23:59:59.999Z.
  if (ms < 0) {
    ms += 1000;
    --seconds;
  }
  const std::tm utc = UtcOf(static_cast<std::time_t>(seconds));
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
  return text;
}

std::string CsvText(const SampleStore& store, const CsvUnits& units) {
  std::string out = "Time (UTC),Frequency Average (Hz)," + Field("Flow (" + units.flowName + ")") +
                    ",4/20 mA Output (mA)," + Field("Volume (" + units.volumeName + ")") + "\r\n";
  out.reserve(out.size() + store.Size() * 64);
  for (std::size_t i = 0; i < store.Size(); ++i) {
    const Sample& sample = store.At(i);
    out += IsoUtc(sample.timeMs);
    // The header names its columns in the order of kAllSeries; change both together, or figures
    // land under the wrong heading.
    for (Series series : kAllSeries) {
      out += ',';
      AppendNumber(out, ValueOf(sample, series, units.flowUnit));
    }
    out += "\r\n";
  }
  return out;
}

bool ExportCsv(const SampleStore& store, const CsvUnits& units, const std::filesystem::path& path) {
  return config::WriteFileAtomically(path, CsvText(store, units));
}

}  // namespace trend
