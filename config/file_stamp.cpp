/*
 * Turns file metadata into a FileStamp and reads the current time on the same nanosecond scale, so
 * the two can be compared; the platform decides which implementation is compiled.
 */
#include "config/file_stamp.h"

#ifdef _WIN32
#include <chrono>
#else
#include <sys/stat.h>
#include <time.h>
#endif

namespace config {

#ifdef _WIN32
// No inode nor status change here: size and write time only.
std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  FileStamp stamp;
  stamp.size = size;
  stamp.modifiedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
  stamp.changedNs = stamp.modifiedNs;
  return stamp;
}

std::int64_t StampClockNowNs() {
  // This clock's epoch need not be system_clock's, so the time must come from the clock
  // last_write_time uses.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::filesystem::file_time_type::clock::now().time_since_epoch())
      .count();
}
#else
namespace {
std::int64_t Ns(const timespec& t) {
  // Widened before multiplying, as 3 s in nanoseconds already exceeds 32 bits signed; 2 s and 5 ns
  // give 2000000005.
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}
}  // namespace

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
  struct stat st {};
  // stat follows a symbolic link, so the stamp describes the file it points to.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.modifiedNs = Ns(st.st_mtim);
  stamp.changedNs = Ns(st.st_ctim);
  return stamp;
}

std::int64_t StampClockNowNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Ns(now);
}
#endif

}  // namespace config
