#include "config/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace config {
namespace {

#ifdef _WIN32
bool WriteAndFlush(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = _commit(_fileno(f)) == 0 && ok;
  return std::fclose(f) == 0 && ok;
}
#else
bool WriteAndFlush(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      ok = false;
    }
  }
  // Without the sync a power cut after the rename could leave an empty file.
  ok = ok && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}
#endif

}  // namespace

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  auto temp = target;
  temp += ".tmp";
  return temp;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const std::function<bool()>& beforeRename) {
  const auto temp = TemporaryBeside(target);
  std::error_code ec;
  if (!WriteAndFlush(temp, bytes) || (beforeRename && !beforeRename())) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace config
