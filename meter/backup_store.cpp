#include "meter/backup_store.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <tuple>

#include "config/atomic_file.h"
#include "config/folder_lock.h"
#include "meter/unique_id_text.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"

namespace meter {

namespace {

bool IsOperationName(std::string_view name) {
  return !name.empty() && name.front() != '-' && name.back() != '-' &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

// "2026-12-16T16:20:00Z" -> "20261216T162000Z": no colons, which some file
// systems refuse, and still sorted by time.
std::string FileTime(const std::string& savedAt) {
  std::string time;
  for (char c : savedAt)
    if (c != '-' && c != ':') time += c;
  return time;
}

bool IsFileTime(std::string_view time) {
  // yyyymmddThhmmssZ
  if (time.size() != 16 || time[8] != 'T' || time[15] != 'Z') return false;
  for (std::size_t i = 0; i < 15; ++i)
    if (i != 8 && (time[i] < '0' || time[i] > '9')) return false;
  return true;
}

// Far above any number of backups in one second; a name with a larger
// number is none of ours (and counting past it could not go on).
constexpr int kMaxSequence = 999999;

struct ParsedName {
  BackupEntry entry;
  int sequence = 1;
};

// The number after the last dash, when it is one this store could have given.
std::optional<int> SequenceOf(std::string_view digits) {
  int sequence = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), sequence);
  if (ec != std::errc() || end != digits.data() + digits.size() || sequence < 2 || sequence > kMaxSequence)
    return std::nullopt;
  return sequence;
}

// "<time>-<operation>[-<n>].json"
std::optional<ParsedName> ParseName(const std::filesystem::path& file) {
  if (file.extension() != ".json") return std::nullopt;
  const std::string stem = platform::Utf8FromPath(file.stem());
  const auto dash = stem.find('-');
  if (dash == std::string::npos || !IsFileTime(std::string_view(stem).substr(0, dash))) return std::nullopt;
  ParsedName parsed{{file, stem.substr(0, dash), stem.substr(dash + 1)}};
  auto& operation = parsed.entry.operation;
  const auto last = operation.rfind('-');
  if (last != std::string::npos && last + 1 < operation.size() &&
      std::all_of(operation.begin() + static_cast<std::ptrdiff_t>(last) + 1, operation.end(),
                  [](char c) { return c >= '0' && c <= '9'; })) {
    const auto sequence = SequenceOf(std::string_view(operation).substr(last + 1));
    if (!sequence) return std::nullopt;
    parsed.sequence = *sequence;
    operation.resize(last);
  }
  if (!IsOperationName(operation)) return std::nullopt;
  return parsed;
}

// The first number for this second: a second backup within the same second
// (of any operation) gets -2, the next -3, so that the list keeps their order.
int FirstFreeSequence(const std::filesystem::path& folder, const std::string& time) {
  int sequence = 1;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto parsed = ParseName(it->path());
    if (parsed && parsed->entry.time == time) sequence = std::max(sequence, parsed->sequence + 1);
  }
  return sequence;
}

std::filesystem::path NameFor(const std::filesystem::path& folder, const std::string& time,
                              std::string_view operation, int sequence) {
  const std::string base = time + "-" + std::string(operation);
  return folder / (sequence == 1 ? base + ".json" : base + "-" + std::to_string(sequence) + ".json");
}

// Writes the backup under the first free name of its second. Each name is
// taken by an exclusive create, so that a backup another program makes in
// the same second moves this one to the next number and neither is lost
// (also where the folder cannot be locked).
BackupSave CreateBackup(const std::filesystem::path& folder, const std::string& time,
                        std::string_view operation, const SettingsSnapshot& snapshot) {
  const std::string text = SettingsJson(snapshot);
  // The number goes with the second, whatever the operation: another
  // program's backup of another operation must not take the same one.
  const config::FolderLock lock(folder);
  for (int sequence = FirstFreeSequence(folder, time); sequence <= kMaxSequence; ++sequence) {
    const auto path = NameFor(folder, time, operation, sequence);
    errno = 0;
    switch (config::CreateFileAtomically(path, text, config::kPrivateFileMode)) {
      case config::Creation::Created:
        return {path, {}};
      case config::Creation::Exists:
        continue;
      case config::Creation::Failed: {
        const int reason = errno;
        return {{},
                "Cannot save the backup. Cannot write " + platform::Utf8FromPath(path) +
                    (reason != 0 ? std::string(": ") + std::strerror(reason) : "") +
                    ". Nothing was changed."};
      }
    }
  }
  return {{},
          "Cannot save the backup: every name of this second in " + platform::Utf8FromPath(folder) +
              " is taken."};
}

}  // namespace

BackupStore::BackupStore() : BackupStore(platform::UserDataFolder() / "backups") {}

BackupStore::BackupStore(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path BackupStore::folderOf(std::uint32_t uniqueId) const {
  return root_ / UniqueIdText(uniqueId);
}

BackupSave BackupStore::save(const SettingsSnapshot& snapshot, std::string_view operation) const {
  if (!IsOperationName(operation))
    return {{}, "Cannot save a backup for \"" + std::string(operation) + "\": not an operation name."};
  const std::string time = FileTime(snapshot.savedAt);
  if (!IsFileTime(time))
    return {{}, "Cannot save a backup stamped \"" + snapshot.savedAt + "\": not a UTC time."};
  if (root_.empty() || !root_.is_absolute())
    return {{}, "Cannot save the backup: there is no home folder to keep it in (set HOME or XDG_DATA_HOME)."};
  const auto folder = folderOf(snapshot.uniqueId);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    return {{},
            "Cannot make the backups folder " + platform::Utf8FromPath(folder) + ": " + ec.message() + "."};
  return CreateBackup(folder, time, operation, snapshot);
}

std::vector<BackupEntry> BackupStore::list(std::uint32_t uniqueId) const {
  std::vector<ParsedName> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folderOf(uniqueId), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (auto parsed = ParseName(it->path())) found.push_back(std::move(*parsed));
  }
  std::sort(found.begin(), found.end(), [](const ParsedName& a, const ParsedName& b) {
    return std::tie(a.entry.time, a.sequence, a.entry.operation) <
           std::tie(b.entry.time, b.sequence, b.entry.operation);
  });
  std::vector<BackupEntry> entries;
  for (auto& parsed : found) entries.push_back(std::move(parsed.entry));
  return entries;
}

std::optional<BackupEntry> BackupStore::newest(std::uint32_t uniqueId) const {
  auto entries = list(uniqueId);
  if (entries.empty()) return std::nullopt;
  return std::move(entries.back());
}

}  // namespace meter
