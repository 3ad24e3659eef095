/*
 * Turns transfers into text lines and puts them in a file, in memory or in both. log() measures
 * the time since construction, lets format() build the line, and writes it out before storing it.
 * With neither target it returns before any formatting.
 */
#include "sim/trace.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sim {

Trace::Trace(const std::filesystem::path& file, bool keepInMemory) : keep_(keepInMemory) {
  if (file.empty()) return;
  file_ = std::fopen(file.c_str(), "w");
  if (file_ == nullptr) {
    throw std::runtime_error("cannot open the trace file " + file.string() + ": " + std::strerror(errno));
  }
}

Trace::~Trace() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string Trace::format(std::chrono::milliseconds at, std::optional<std::uint32_t> id, Channel channel,
                          char direction, const Bytes& bytes) {
  // Indexed by the Channel value, so the order must stay that of the enum.
  static constexpr const char* kChannels[] = {"ctl", "dev", "boot"};
  char head[64];
  // At 1500 ms, id 0x3C4D, Device, 'W' and the bytes 01 FF give "1500 00003C4D dev W 01 FF".
  if (id) {
    std::snprintf(head, sizeof head, "%lld %08X %s %c", static_cast<long long>(at.count()), *id,
                  kChannels[static_cast<int>(channel)], direction);
  } else {
    std::snprintf(head, sizeof head, "%lld -------- %s %c", static_cast<long long>(at.count()),
                  kChannels[static_cast<int>(channel)], direction);
  }
  std::string line = head;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::uint8_t b : bytes) {
    line += ' ';
    line += kHex[b >> 4];
    line += kHex[b & 0x0F];
  }
  return line;
}

void Trace::log(std::optional<std::uint32_t> id, Channel channel, char direction, const Bytes& bytes) {
  if (!enabled()) return;
  const auto at =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  std::string line = format(at, id, channel, direction, bytes);
  if (file_ != nullptr) {
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    // Without the flush the line would wait in the stdio buffer and be lost in a crash.
    std::fflush(file_);
  }
  // This comes last because the move gives up the contents of `line`.
  if (keep_) lines_.push_back(std::move(line));
}

}  // namespace sim
