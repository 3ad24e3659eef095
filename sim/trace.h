#pragma once
// The transfer log: one line per frame written and per answer read,
//   <ms since start> <unique id %08X or --------> <ctl|dev|boot> <W|R> <hex bytes>
// written to a file as it happens (so a crash keeps what came before) and,
// for tests, kept in memory.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/model.h"

namespace sim {

enum class Channel { Control, Device, Boot };

class Trace {
 public:
  // An empty file name logs to no file. Throws when the file cannot be opened.
  Trace(const std::filesystem::path& file, bool keepInMemory);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool enabled() const { return file_ != nullptr || keep_; }
  // `id` is empty for the control device.
  void log(std::optional<std::uint32_t> id, Channel channel, char direction, const Bytes& bytes);
  const std::vector<std::string>& lines() const { return lines_; }

  static std::string format(std::chrono::milliseconds at, std::optional<std::uint32_t> id, Channel channel,
                            char direction, const Bytes& bytes);

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::FILE* file_ = nullptr;
  bool keep_;
  std::vector<std::string> lines_;
};

}  // namespace sim
