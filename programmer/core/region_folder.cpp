#include "programmer/core/region_folder.h"

#include <cerrno>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <random>
#else
#include <stdlib.h>
#endif

namespace programmer {
namespace {

std::filesystem::path MakePrivateFolder() {
  const auto base = std::filesystem::temp_directory_path() / "fwloader-";
#ifdef _WIN32
  // The user's own temporary folder is private to the user already.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base;
    candidate += std::to_string(random());
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
  throw std::filesystem::filesystem_error("create_directory", base, std::make_error_code(std::errc::file_exists));
#else
  std::string pattern = base.string() + "XXXXXX";
  if (!mkdtemp(pattern.data()))
    throw std::filesystem::filesystem_error("mkdtemp", base, std::error_code(errno, std::generic_category()));
  return pattern;
#endif
}

std::string InFolder(const std::filesystem::path& folder, const std::string& name) {
  return (folder / std::filesystem::path(name).filename()).string();
}

}  // namespace

PrivateFolder::PrivateFolder() : path_(MakePrivateFolder()) {}

PrivateFolder::~PrivateFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool PlaceRegionFilesPrivately(Settings& settings) {
  std::shared_ptr<PrivateFolder> folder;
  try {
    folder = std::make_shared<PrivateFolder>();
  } catch (const std::exception&) {
    return false;
  }
  RegionFiles& r = settings.regions;
  for (std::string* name : {&r.ProgFile, &r.EeFile, &r.UserIdFile, &r.ConfigFile})
    *name = InFolder(folder->path(), *name);
  settings.regionFolder = std::move(folder);
  return true;
}

}  // namespace programmer
