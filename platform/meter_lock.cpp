#include "platform/meter_lock.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/meter_lock_system.h"
#include "platform/utf8_path.h"

namespace platform {

namespace sys = lock_system;

namespace {

// A reader that looks whether a lock is free holds it shared for a moment;
// a holder that meets that moment tries again rather than call the meter in
// use. Real holders keep their lock for seconds at least.
constexpr int kTakeAttempts = 10;
constexpr int kTakePauseMs = 10;
// A holder writes its line just after it gets the lock.
constexpr int kLineAttempts = 5;
constexpr int kLinePauseMs = 10;

// The locks this process holds, by lock file: its own device list still
// talks to its own meter, and a program it starts learns of them.
std::mutex heldMutex;
std::map<std::string, std::uint32_t>& Held() {
  static std::map<std::string, std::uint32_t> held;
  return held;
}

std::string IdText(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(id));
  return text;
}

// "<program> <process id>": a name of printable characters without blanks.
LockHolder ParseLine(const std::string& text) {
  LockHolder holder;
  std::istringstream line(text.substr(0, text.find('\n')));
  std::string program;
  long processId = 0;
  if (!(line >> program >> processId) || processId <= 0 || program.size() > 64) return holder;
  for (const char c : program)
    if (!std::isgraph(static_cast<unsigned char>(c))) return holder;
  holder.program = program;
  holder.processId = processId;
  return holder;
}

LockHolder ReadHolder(const std::filesystem::path& file) {
  LockHolder holder;
  for (int attempt = 0; attempt < kLineAttempts; ++attempt) {
    if (attempt > 0) sys::Sleep(kLinePauseMs);
    holder = ParseLine(sys::ReadText(file));
    if (holder.processId != 0) break;
  }
  return holder;
}

bool HeldHere(const std::filesystem::path& file) {
  const std::lock_guard<std::mutex> guard(heldMutex);
  return Held().count(platform::Utf8FromPath(file)) != 0;
}

// Who holds the lock of `file`, whoever that is; nothing when it is free.
std::optional<LockHolder> HolderOf(const std::filesystem::path& file) {
  const sys::Handle handle = sys::OpenForReader(file);
  if (handle == sys::kNoHandle) return std::nullopt;
  std::string error;
  const auto tried = sys::TryLock(handle, false, error);
  sys::Close(handle, false);
  if (tried != sys::Try::Busy) return std::nullopt;
  return ReadHolder(file);
}

}  // namespace

std::string Describe(const LockHolder& holder) {
  if (holder.processId == 0) return "another program";
  return holder.program + " (process " + std::to_string(holder.processId) + ")";
}

std::filesystem::path MeterLockFolder(std::string* error) {
  std::string why;
  auto folder = sys::Folder(why);
  if (error) *error = why;
  return folder;
}

std::filesystem::path MeterLockFile(const std::filesystem::path& folder, std::uint32_t uniqueId) {
  return folder / std::string("meter-").append(IdText(uniqueId)).append(".lock");
}

MeterLock MeterLock::Take(std::uint32_t uniqueId, std::string_view program) {
  std::string error;
  const auto folder = MeterLockFolder(&error);
  if (folder.empty()) {
    MeterLock lock;
    lock.uniqueId_ = uniqueId;
    lock.state_ = State::Failed;
    lock.error_ = error;
    return lock;
  }
  return Take(uniqueId, program, folder);
}

MeterLock MeterLock::Take(std::uint32_t uniqueId, std::string_view program,
                          const std::filesystem::path& folder) {
  MeterLock lock;
  lock.uniqueId_ = uniqueId;
  lock.file_ = MeterLockFile(folder, uniqueId);
  const sys::Handle handle = sys::OpenForHolder(lock.file_, lock.error_);
  if (handle == sys::kNoHandle) {
    lock.state_ = State::Failed;
    return lock;
  }
  auto tried = sys::Try::Busy;
  for (int attempt = 0; attempt < kTakeAttempts && tried == sys::Try::Busy; ++attempt) {
    if (attempt > 0) sys::Sleep(kTakePauseMs);
    tried = sys::TryLock(handle, true, lock.error_);
  }
  if (tried != sys::Try::Locked) {
    sys::Close(handle, false);
    lock.state_ = tried == sys::Try::Busy ? State::InUse : State::Failed;
    if (lock.state_ == State::InUse) lock.holder_ = ReadHolder(lock.file_);
    return lock;
  }
  lock.handle_ = handle;
  lock.state_ = State::Held;
  lock.holder_ = {std::string(program), sys::ThisProcess()};
  sys::WriteLine(handle, lock.holder_.program + " " + std::to_string(lock.holder_.processId) + "\n");
  const std::lock_guard<std::mutex> guard(heldMutex);
  Held()[platform::Utf8FromPath(lock.file_)] = uniqueId;
  return lock;
}

MeterLock::MeterLock(MeterLock&& other) noexcept
    : state_(other.state_),
      uniqueId_(other.uniqueId_),
      holder_(std::move(other.holder_)),
      error_(std::move(other.error_)),
      file_(std::move(other.file_)),
      handle_(other.handle_) {
  other.state_ = State::Free;
  other.handle_ = sys::kNoHandle;
}

MeterLock& MeterLock::operator=(MeterLock&& other) noexcept {
  if (this == &other) return *this;
  Release();
  state_ = other.state_;
  uniqueId_ = other.uniqueId_;
  holder_ = std::move(other.holder_);
  error_ = std::move(other.error_);
  file_ = std::move(other.file_);
  handle_ = other.handle_;
  other.state_ = State::Free;
  other.handle_ = sys::kNoHandle;
  return *this;
}

void MeterLock::Release() {
  if (state_ == State::Held && handle_ != sys::kNoHandle) {
    {
      const std::lock_guard<std::mutex> guard(heldMutex);
      Held().erase(platform::Utf8FromPath(file_));
    }
    sys::Close(handle_, true);
  }
  handle_ = sys::kNoHandle;
  state_ = State::Free;
}

std::optional<LockHolder> MeterInUse(std::uint32_t uniqueId) {
  const auto folder = MeterLockFolder();
  if (folder.empty()) return std::nullopt;
  return MeterInUse(uniqueId, folder);
}

std::optional<LockHolder> MeterInUse(std::uint32_t uniqueId, const std::filesystem::path& folder) {
  const auto file = MeterLockFile(folder, uniqueId);
  if (HeldHere(file)) return std::nullopt;
  return HolderOf(file);
}

std::string MeterOwnerEntry() {
  const std::lock_guard<std::mutex> guard(heldMutex);
  std::string entry;
  for (const auto& [file, id] : Held()) {
    entry.append(entry.empty() ? "=" : ",");
    entry.append(IdText(id));
  }
  return entry.empty() ? entry : std::string(kMeterOwnerVariable).append(entry);
}

bool OwnedByCaller(std::uint32_t uniqueId) {
  const auto folder = MeterLockFolder();
  return !folder.empty() && OwnedByCaller(uniqueId, folder);
}

bool OwnedByCaller(std::uint32_t uniqueId, const std::filesystem::path& folder) {
  const char* named = std::getenv(kMeterOwnerVariable);
  if (!named) return false;
  // A list of ids separated by ",": the id must be one of them, whole.
  std::string list(",");
  list.append(named).append(",");
  std::string wanted(",");
  wanted.append(IdText(uniqueId)).append(",");
  if (list.find(wanted) == std::string::npos) return false;
  // Not MeterInUse: a lock of this process's own is no caller's.
  const auto holder = HolderOf(MeterLockFile(folder, uniqueId));
  if (!holder) return false;
  const long parent = sys::ParentProcess();
  return parent == 0 || holder->processId == parent;
}

}  // namespace platform
