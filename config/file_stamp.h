#pragma once
// What the file system says about a file without reading it: enough to tell
// that it may have changed since it was last read.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace config {

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;  // a file replaced by a rename is another inode
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;  // the status change: moves with every write, and cannot be set back by hand

  bool operator==(const FileStamp&) const = default;
};

// Nothing when the file cannot be reached.
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

// The current time on the clock the stamps are taken from, in nanoseconds.
std::int64_t StampClockNowNs();

}  // namespace config
