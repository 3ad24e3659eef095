#pragma once
// A device-service socket whose every answer the test writes: one object
// (control or device) at <dir>/<name>, served on a background thread. It lets
// a test play a service that misbehaves (never answers, answers late, answers
// nonsense), which a correct service never does.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ardv::testing {

using Bytes = std::vector<std::uint8_t>;

class ScriptedService {
 public:
  // Answers one request packet; nothing means "no answer".
  using Script = std::function<std::optional<Bytes>(const Bytes& request)>;

  // Listens on `socket`; with `accept` false it never accepts a connection.
  ScriptedService(const std::filesystem::path& socket, Script script, bool accept = true);
  ~ScriptedService();
  ScriptedService(const ScriptedService&) = delete;
  ScriptedService& operator=(const ScriptedService&) = delete;

  std::vector<Bytes> requests() const;
  int listener() const { return listener_; }

 private:
  void serve();

  std::filesystem::path socket_;
  Script script_;
  bool accept_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::vector<Bytes> requests_;
  std::thread thread_;
};

}  // namespace ardv::testing
