/*
 * Takes the folder from the path of the running executable, which Linux gives as the target of a
 * link under /proc.
 */
#include "programmer/core/program_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace programmer {

std::filesystem::path ProgramFolder() {
  std::error_code error;
#ifdef _WIN32
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::filesystem::path self = n > 0 ? std::filesystem::path(path) : std::filesystem::path();
#else
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
  // Reusing error keeps current_path from throwing; if it fails too, the result is empty.
  if (error || self.empty()) return std::filesystem::current_path(error);
  return self.parent_path();
}

}  // namespace programmer
