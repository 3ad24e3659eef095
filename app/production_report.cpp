#include "app/production_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <system_error>

#include "meter/ansi_text.h"
#include "platform/user_folders.h"
#include "platform/writable_folder.h"

namespace app::report {
namespace {

// Tags are compared as numbers; a Tag that is no number only matches the same text.
std::optional<double> TagNumber(const std::string& tag) {
  std::string t = tag;
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  double value = 0;
  const char* first = t.data();
  if (!t.empty() && t.front() == '+') ++first;
  const auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || first == end) return std::nullopt;
  return value;
}

bool SameTag(const std::string& a, const std::string& b) {
  const auto na = TagNumber(a);
  const auto nb = TagNumber(b);
  if (na && nb) return *na == *nb;
  return !na && !nb && a == b;
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size())) {
    text.replace(pos, what.size(), with);
  }
  return text;
}

// The standard-deviation rows continue with a cut-off box that has no Tag of its
// own, so its value is put back in where the caption ends with "% <".
std::string RewriteForTag(const TaggedLine& line, long tag, const ReportContent& content) {
  switch (tag) {
    case -2:
      return ReplaceAll(line.text, "% <", "% < " + content.cutOffs[0] + " hz");
    case 1:
      return ReplaceAll(line.text, "% <", "% < " + content.cutOffs[1] + " hz");
    case 3:
      return ReplaceAll(line.text, "% <", "% < " + content.cutOffs[2] + " hz");
    case 22:
    case 23:
    case 24:
      return line.text + " -> " + content.pointHz[static_cast<std::size_t>(tag - 22)] + "Hz";
    default:
      return line.text;
  }
}

void AddValveLine(std::vector<std::string>& lines, const std::string& sizeCaption,
                  const ValveChoice& choice) {
  if (!choice.selected) return;
  lines.push_back(sizeCaption + "  " + choice.tableName + "  ->  " + choice.size + " : " + choice.valve);
}

void AddTagWalk(std::vector<std::string>& lines, const ReportContent& content) {
  // The walk ends at the number of collected lines, not at the largest Tag.
  const long last = static_cast<long>(content.collected.size());
  for (long t = -2; t <= last; ++t) {
    if (t == 16) {
      lines.insert(lines.end(), {"", content.calibrationCaption, ""});
      AddValveLine(lines, content.sizeCaption, content.metric);
      AddValveLine(lines, content.sizeCaption, content.us);
    }
    if (t == 30) lines.insert(lines.end(), {"", content.outputCaption, ""});
    for (const auto& line : content.collected) {
      const auto n = TagNumber(line.tag);
      if (n && *n == static_cast<double>(t)) lines.push_back(RewriteForTag(line, t, content));
    }
  }
}

}  // namespace

std::vector<TaggedLine> CollectByTag(const std::vector<ReportControl>& screen) {
  using Kind = ReportControl::Kind;
  std::vector<TaggedLine> lines;
  // Two passes: every caption with its values first, then every check box,
  // so that within a Tag the values come before the check boxes.
  for (const auto& x : screen) {
    if (x.tag.empty() || x.kind != Kind::Caption) continue;
    for (const auto& y : screen) {
      if (y.kind == Kind::Value && SameTag(x.tag, y.tag)) lines.push_back({x.text + " : " + y.text, x.tag});
    }
  }
  for (const auto& x : screen) {
    if (!x.tag.empty() && x.kind == Kind::Check)
      lines.push_back({x.text + (x.checked ? " : True" : " : False"), x.tag});
  }
  return lines;
}

std::vector<std::string> BuildReportLines(const ReportContent& content) {
  std::vector<std::string> lines = {
      " ",
      std::string(42, '-'),
      content.now,
      " ",
      content.orderCaption + " " + content.order,
      "",
      content.comments,
      " ",
      content.versionCaption + " " + content.version,
      content.serialCaption + " " + content.serial,
      content.dateCaption + " " + content.date,
      "",
      content.parametersCaption,
      "",
  };
  AddTagWalk(lines, content);
  lines.push_back(" ");
  return lines;
}

std::string ToAnsi(const std::string& utf8) {
  const auto codes = meter::AnsiFromUtf8(utf8);
  return std::string(codes.begin(), codes.end());
}

std::string EncodeReport(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    // Comments typed on several lines keep their breaks, as CR LF like the rest.
    std::string text = ReplaceAll(ReplaceAll(line, "\r\n", "\n"), "\r", "\n");
    text = ReplaceAll(text, "\n", "\r\n");
    out += ToAnsi(text);
    out += "\r\n";
  }
  return out;
}

std::filesystem::path ProposedReportPath(const std::filesystem::path& folder, const std::string& order) {
  if (order.empty()) return folder / "report.log";
  std::string name = order;
  std::replace(name.begin(), name.end(), '/', '_');
  std::replace(name.begin(), name.end(), '\\', '_');
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find(".log") == std::string::npos) name += ".log";
  return folder / std::filesystem::u8path(name);
}

std::filesystem::path ReportFolder(const std::filesystem::path& programFolder, bool& moved) {
  return ReportFolder(programFolder, platform::IsWritableFolder(programFolder), moved);
}

std::filesystem::path ReportFolder(const std::filesystem::path& programFolder, bool programFolderWritable,
                                   bool& moved) {
  moved = !programFolderWritable;
  if (!moved) return programFolder;
  const auto folder = platform::UserDataFolder() / "reports";
  // A folder that cannot be made shows up when the report is written.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

std::string AppendToFile(const std::filesystem::path& target, const std::string& block) {
  std::error_code ec;
  if (std::filesystem::exists(target, ec) && !std::filesystem::is_regular_file(target, ec))
    return "it is not a file";
  // Opened for appending: the log keeps its place, its link, its rights and
  // everything before the block; the folder needs no write access.
  const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return "it could not be opened";
  // One write, so that a report never lands in pieces between another
  // program's lines.
  const ssize_t written = ::write(fd, block.data(), block.size());
  const bool complete = written == static_cast<ssize_t>(block.size());
  const bool synced = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!complete || !synced || !closed) return "it could not be written";
  return {};
}

}  // namespace app::report
