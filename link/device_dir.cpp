/*
 * Turns an object name into the path of its socket. ObjectSocketPath checks the name, then has
 * DeviceDirPath choose the directory and IsTrustedDir approve it before joining the two. Nothing
 * is cached between calls.
 */
#include "link/device_dir.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ardv {

namespace {
// snprintf returns the length it wanted, so 108 characters for 108 bytes were cut: the terminator
// needs one.
bool Fits(int written, std::size_t size) {
  return written > 0 && static_cast<std::size_t>(written) < size;
}

bool IsObjectName(const char* name) {
  if (!*name) return false;
  for (const char* c = name; *c; ++c) {
    bool ok = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_';
    if (!ok) return false;
  }
  return true;
}
}  // namespace

bool DeviceDirPath(char* out, std::size_t size) {
  const char* dir = getenv("ARDV_DEVICE_DIR");
  // An empty variable counts as unset; one too long fails instead of falling through.
  if (dir && *dir) return Fits(snprintf(out, size, "%s", dir), size);
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return Fits(snprintf(out, size, "%s/ardv", runtime), size);
  return Fits(snprintf(out, size, "/tmp/ardv-%u", static_cast<unsigned>(getuid())), size);
}

bool IsTrustedDir(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool ObjectSocketPath(const char* name, char* out, std::size_t size) {
  // The Windows form "\\.\NAME" names the same object.
  if (strncmp(name, "\\\\.\\", 4) == 0) name += 4;
  // Without '/' or '.', a name cannot lead out of the directory.
  if (!IsObjectName(name)) return false;
  char dir[sizeof(sockaddr_un::sun_path)];
  if (!DeviceDirPath(dir, sizeof dir) || !IsTrustedDir(dir)) return false;
  if (size > sizeof(sockaddr_un::sun_path)) size = sizeof(sockaddr_un::sun_path);
  return Fits(snprintf(out, size, "%s/%s", dir, name), size);
}

}  // namespace ardv
