#include "meter/operations_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "meter/firmware_version.h"
#include "meter/operations_log_json.h"
#include "meter/parameter_block.h"
#include "meter/parameter_map.h"
#include "platform/user_folders.h"

namespace meter {

namespace {

std::string SystemError(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

// Makes each missing folder of `folder`, private to the user; folders that
// exist keep their mode.
std::string MakeFolders(const std::filesystem::path& folder) {
  std::filesystem::path built;
  for (const auto& part : folder) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
      return SystemError("cannot make the folder", built);
  }
  return {};
}

// A line left without its end by a write that failed part way would glue the
// next entry onto it, and both would be lost to a reader. (The file is opened
// for reading too, to look at its last byte.)
bool EndsInsideALine(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size == 0) return false;
  char last = '\n';
  return ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
}

// Held from the look at the last byte to the end of the write: another
// program's line being written shows part way to a reader without it, and
// would pass for one cut short. Readers need no lock.
bool LockForAppending(int fd) {
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

std::string AppendLine(const std::filesystem::path& file, std::string line) {
  const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return SystemError("cannot open", file);
  // Without locks (some network file systems) the single O_APPEND write still
  // keeps lines apart.
  if (LockForAppending(fd) && EndsInsideALine(fd)) line.insert(line.begin(), '\n');
  std::string error;
  ssize_t written = 0;
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0)
    error = SystemError("cannot write to", file);
  else if (static_cast<std::size_t>(written) != line.size())
    error = "cannot write to " + file.string() + ": the disk took only part of the entry";
  else if (::fsync(fd) != 0)
    error = SystemError("cannot flush", file);
  ::close(fd);
  return error;
}

}  // namespace

std::string UtcTimestamp(std::time_t moment) {
  std::tm utc{};
  gmtime_r(&moment, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

OperationEntry BeginEntry(const char* program, const char* operation, std::uint32_t uniqueId,
                          const ParameterBlock* read, std::time_t now) {
  OperationEntry entry;
  entry.time = UtcTimestamp(now);
  entry.program = program;
  entry.operation = operation;
  entry.uniqueId = uniqueId;
  if (read) {
    entry.serialNumber = read->LitLongParams(pm::kSerialNumber);
    entry.firmwareBefore = VersionTexte(*read);
    entry.firmwareAfter = entry.firmwareBefore;
  }
  return entry;
}

std::filesystem::path DefaultOperationsLogPath() {
  const auto folder = platform::UserStateFolder();
  // Without a home folder there is no log: never one in whatever folder the
  // program happens to run in.
  return folder.empty() ? folder : folder / "operations.jsonl";
}

std::string OperationsLog::Append(const OperationEntry& entry) const {
  if (auto error = CheckPlace(); !error.empty()) return error;
  if (auto error = MakeFolders(file_.parent_path()); !error.empty()) return error;
  // Texts from the meter or from config.xml may hold bytes that are not
  // UTF-8: they are logged as U+FFFD rather than stop the entry (the change
  // has been made by now).
  return AppendLine(
      file_, ToJson(entry).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n');
}

std::string OperationsLog::CheckPlace() const {
  if (file_.is_absolute()) return {};
  return "there is no home folder to keep the operations log in (set HOME or XDG_STATE_HOME)";
}

LogReading OperationsLog::Read(std::optional<std::uint32_t> uniqueId) const {
  LogReading reading;
  reading.error = CheckPlace();
  if (!reading.error.empty()) return reading;
  std::error_code ec;
  const auto status = std::filesystem::status(file_, ec);
  if (status.type() == std::filesystem::file_type::not_found) return reading;
  std::ifstream in(file_, std::ios::binary);
  if (status.type() != std::filesystem::file_type::regular || !in) {
    reading.error = "cannot read " + file_.string();
    return reading;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const auto json = nlohmann::ordered_json::parse(line, nullptr, false);
    auto entry = json.is_discarded() ? std::nullopt : EntryFromJson(json);
    if (!entry) {
      reading.damagedLines.push_back(number);
      continue;
    }
    if (!uniqueId || entry->uniqueId == *uniqueId) reading.entries.push_back(std::move(*entry));
  }
  if (in.bad()) reading.error = "cannot read " + file_.string();
  // Lines are appended as things happen: the newest is the last.
  std::reverse(reading.entries.begin(), reading.entries.end());
  return reading;
}

}  // namespace meter
