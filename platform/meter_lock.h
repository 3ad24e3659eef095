#pragma once
// One owner per meter. A program that talks to a meter holds that meter's
// lock: an advisory lock on a small file named after the meter's unique id,
// in the user's runtime folder:
//
//   $XDG_RUNTIME_DIR/dorvane/meter-00001A2B.lock
//   (without XDG_RUNTIME_DIR: <temp folder>/dorvane-<user id>, private to the
//   user; on Windows %TEMP%\dorvane-locks)
//
// The file holds one line, "<program> <process id>", written by the holder,
// so that another program can say who has the meter. The lock belongs to the
// open file: it ends with the holder's process, whether it ends, crashes or is
// killed, and a lock file left behind is free. The files are never removed
// (removing one while another program opens it would let two programs hold
// "the same" lock).
//
// A program started by a holder to work on the same meter (fwloader, started
// by dorvane or dorvane-cli) runs under its caller's ownership: the caller
// names the ids whose locks it holds in DORVANE_METER_OWNER ("00001A2B", ids
// separated by ","), and the started program checks that the lock is held,
// by its parent, before it goes on without taking it itself.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The variable that hands a held lock to a started program.
inline constexpr const char* kMeterOwnerVariable = "DORVANE_METER_OWNER";

// Who holds a meter's lock, as its file says.
struct LockHolder {
  std::string program;  // empty when the holder has not written its line yet
  long processId = 0;   // 0 when unknown
};

// "dorvane-cli (process 4242)", or "another program" when the file names nobody.
std::string Describe(const LockHolder& holder);

// The folder of the lock files, created (private to the user) when missing.
// Empty, with `error` set, when there is no such folder and none can be made,
// or when the folder found is not the user's own.
std::filesystem::path MeterLockFolder(std::string* error = nullptr);

// "meter-00001A2B.lock" in `folder`.
std::filesystem::path MeterLockFile(const std::filesystem::path& folder, std::uint32_t uniqueId);

class MeterLock {
 public:
  enum class State {
    Free,    // no lock (never taken, released, or moved from)
    Held,    // this object holds the meter's lock
    InUse,   // another holder has it: holder() says who; nothing may go to the meter
    Failed,  // the lock file could not be made or locked: error() says why
  };

  // Takes the lock of meter `uniqueId` for `program` (the name another
  // program will show), without waiting for a holder to let it go. A lock
  // held by this same process through another MeterLock is in use too.
  static MeterLock Take(std::uint32_t uniqueId, std::string_view program);
  static MeterLock Take(std::uint32_t uniqueId, std::string_view program,
                        const std::filesystem::path& folder);

  MeterLock() = default;
  ~MeterLock() { Release(); }
  MeterLock(MeterLock&& other) noexcept;
  MeterLock& operator=(MeterLock&& other) noexcept;
  MeterLock(const MeterLock&) = delete;
  MeterLock& operator=(const MeterLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  std::uint32_t uniqueId() const { return uniqueId_; }
  const LockHolder& holder() const { return holder_; }
  const std::string& error() const { return error_; }

  // Lets the meter go; nothing when it is not held.
  void Release();

 private:
  State state_ = State::Free;
  std::uint32_t uniqueId_ = 0;
  LockHolder holder_;
  std::string error_;
  std::filesystem::path file_;
  std::intptr_t handle_ = -1;  // the open lock file while held
};

// Who holds the lock of meter `uniqueId`, when another process does; nothing
// when it is free or held by this process (its own device list still talks
// to its own meter), or when the lock folder cannot be used.
std::optional<LockHolder> MeterInUse(std::uint32_t uniqueId);
std::optional<LockHolder> MeterInUse(std::uint32_t uniqueId, const std::filesystem::path& folder);

// "DORVANE_METER_OWNER=<ids>" for the locks this process holds now; empty
// when it holds none. The program runners put it into a started program's
// environment.
std::string MeterOwnerEntry();

// True when this program was started by the holder of meter `uniqueId`'s
// lock and told so through DORVANE_METER_OWNER. The variable alone is not
// enough: the lock must be held, and (where the system tells a parent) by
// the process that started this one.
bool OwnedByCaller(std::uint32_t uniqueId);
bool OwnedByCaller(std::uint32_t uniqueId, const std::filesystem::path& folder);

}  // namespace platform
