/*
 * Keeps a device's EEPROM in a file named after its id. Loading compares the file with the buffer
 * passed in, so the caller must give that buffer its full size first. Saving writes, flushes and
 * renames in that order, and both report failure by throwing.
 */
#include "sim/state_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace sim {

std::filesystem::path stateFilePath(const std::filesystem::path& stateDirectory, std::uint32_t id) {
  char name[32];
  // Id 42 gives ARDV_0000002A.eeprom, 20 characters, well within the buffer.
  std::snprintf(name, sizeof name, "ARDV_%08X.eeprom", id);
  return stateDirectory / name;
}

bool loadEeprom(const std::filesystem::path& file, Bytes& eeprom) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the state file " + file.string());
  Bytes content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read the state file " + file.string());
  if (content.size() != eeprom.size()) {
    throw std::runtime_error("the state file " + file.string() + " holds " + std::to_string(content.size()) +
                             " bytes, not the " + std::to_string(eeprom.size()) + " bytes of an EEPROM");
  }
  // Replaced after the checks, so a failed load leaves the caller's bytes alone.
  eeprom = std::move(content);
  return true;
}

void saveEeprom(const std::filesystem::path& file, const Bytes& eeprom) {
  const std::filesystem::path temporary = file.string() + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw std::runtime_error("cannot write the state file " + temporary.string() + ": " +
                             std::strerror(errno));
  }
  std::size_t done = 0;
  while (done < eeprom.size()) {
    const ssize_t n = ::write(fd, eeprom.data() + done, eeprom.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so the final name does not point to data still missing from the
  // disk.
  bool ok = done == eeprom.size() && ::fsync(fd) == 0;
  // Kept now because close() and unlink() may overwrite errno.
  int error = errno;
  // close() stands first so that it runs even after a failure.
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temporary.c_str(), file.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot write the state file " + file.string() + ": " + std::strerror(error));
  }
}

}  // namespace sim
