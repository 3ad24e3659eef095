#include "platform/writable_folder.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

bool IsWritableFolder(const std::filesystem::path& folder) {
  // access() answers for the real user and also sees a read-only mount.
#ifdef _WIN32
  return _waccess(folder.c_str(), 2) == 0;
#else
  return access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

}  // namespace platform
