/*
 * Draws the random token, writes it or other short text to a file by way of a temporary one, and
 * compares a given token with the expected one. The functions share no state. Failing system calls
 * surface as std::runtime_error, while the comparison just answers true or false.
 */
#include "sim/stream_token.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sim {

std::string newStreamToken() {
  std::uint8_t bits[16];
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked for, so each round continues at `got` until all
  // 16 are filled.
  while (got < sizeof bits) {
    const ssize_t n = ::getrandom(bits + got, sizeof bits - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("cannot draw a random token: ") + std::strerror(errno));
    got += static_cast<std::size_t>(n);
  }
  static const char hex[] = "0123456789abcdef";
  std::string token;
  // High nibble first: 0x3A becomes "3a".
  for (std::uint8_t byte : bits) {
    token += hex[byte >> 4];
    token += hex[byte & 0xF];
  }
  return token;
}

void writePrivateFile(const std::filesystem::path& file, const std::string& text) {
  const std::filesystem::path temporary = file.string() + ".tmp";
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
  const std::string content = text + "\n";
  // The umask can clear bits of the mode given to open, so fchmod sets 0600 exactly.
  bool ok = ::fchmod(fd, 0600) == 0 &&
            ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  int error = errno;
  ok = ::close(fd) == 0 && ok;
  // Renaming within one folder swaps the file in a single step, after the content is written and
  // closed.
  if (ok && ::rename(temporary.c_str(), file.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(error));
  }
}

bool sameToken(const std::string& expected, const std::string& given) {
  // An empty expected token matches nothing, not even an empty given one.
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return difference == 0;
}

}  // namespace sim
