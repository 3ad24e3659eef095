/*
 * Picks the device folder from the environment and makes it fit for use. Creation accepts a folder
 * that is already there, so the tests that follow run on what stat reports, and a new and an old
 * folder pass the same ones.
 */
#include "sim/device_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sim {

std::filesystem::path defaultDeviceDirectory() {
  // A variable set to an empty string counts as unset, and the next choice is tried.
  if (const char* dir = std::getenv("ARDV_DEVICE_DIR"); dir != nullptr && *dir != '\0') return dir;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    return std::filesystem::path(runtime) / "ardv";
  }
  return "/tmp/ardv-" + std::to_string(::getuid());
}

void prepareDeviceDirectory(const std::filesystem::path& directory) {
  const std::string name = directory.string();
  if (name.empty()) throw std::runtime_error("no device directory given");
  // EEXIST also comes back when the name belongs to a plain file, which the directory test below
  // turns down.
  if (::mkdir(name.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot create the device directory " + name + ": " + std::strerror(errno));
  }
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    throw std::runtime_error("cannot examine the device directory " + name + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode))
    throw std::runtime_error("the device directory " + name + " is not a directory");
  if (info.st_uid != ::getuid()) {
    throw std::runtime_error("the device directory " + name + " belongs to another user");
  }
  // Write bits alone matter here: 0700 and 0755 pass, 0775 does not.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw std::runtime_error("the device directory " + name + " is writable by group or others");
  }
}

}  // namespace sim
