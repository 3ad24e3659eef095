/*
 * Finds the folder of the running executable by asking the system for the executable's full path
 * and dropping the file name; when that path is empty, the current folder stands in.
 */
#include "platform/program_folder.h"

#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {
namespace {

std::filesystem::path ExecutablePath() {
#ifdef _WIN32
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A full buffer means the path was cut: n == 260 in a buffer of 260 doubles it to 520 and asks
    // again.
    if (n < buffer.size()) return std::filesystem::path(buffer.data(), buffer.data() + n);
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
#endif
}

}  // namespace

std::filesystem::path ProgramFolder() {
  const auto exe = ExecutablePath();
  if (exe.empty()) {
    std::error_code ec;
    return std::filesystem::current_path(ec);
  }
  return exe.parent_path();
}

}  // namespace platform
