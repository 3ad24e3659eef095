#include "programmer/core/region_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/utf8_path.h"

#ifdef _WIN32
#include <random>
#else
#include <stdlib.h>
#endif

namespace programmer {
namespace {

// The temporary folder that the environment names, as the standard library
// looks for it, for a message that the user can act on.
std::filesystem::path NamedTemporaryFolder() {
#ifdef _WIN32
  return {};
#else
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return "/tmp";
#endif
}

// Throws, with the folder named, when $TMPDIR (or the system's temporary
// folder) is not a folder.
std::filesystem::path TemporaryFolder() {
  std::error_code error;
  auto folder = std::filesystem::temp_directory_path(error);
  if (error) throw std::filesystem::filesystem_error("temp_directory_path", NamedTemporaryFolder(), error);
  return folder;
}

std::filesystem::path MakePrivateFolder() {
  const auto base = TemporaryFolder() / "fwloader-";
#ifdef _WIN32
  // The user's own temporary folder is private to the user already.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base;
    candidate += std::to_string(random());
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
  throw std::filesystem::filesystem_error("create_directory", base.parent_path(),
                                          std::make_error_code(std::errc::file_exists));
#else
  std::string pattern = base.string() + "XXXXXX";
  if (!mkdtemp(pattern.data()))
    throw std::filesystem::filesystem_error("mkdtemp", base.parent_path(),
                                            std::error_code(errno, std::generic_category()));
  return pattern;
#endif
}

std::string InFolder(const std::filesystem::path& folder, const std::string& name) {
  // UTF-8 both ways: on Windows a plain string would lose the letters of a
  // user's folder that the ANSI code page lacks.
  return platform::Utf8FromPath(folder / platform::PathFromUtf8(name).filename());
}

}  // namespace

PrivateFolder::PrivateFolder() : path_(MakePrivateFolder()) {}

PrivateFolder::~PrivateFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string PlaceRegionFilesPrivately(Settings& settings) {
  std::shared_ptr<PrivateFolder> folder;
  try {
    folder = std::make_shared<PrivateFolder>();
  } catch (const std::filesystem::filesystem_error& error) {
    // The folder is named as given (the value of $TMPDIR, say): the user sets it right.
    const auto where =
        error.path1().empty() ? std::string("the temporary folder") : platform::Utf8FromPath(error.path1());
    return "No private folder for the region files can be made in " + where + ": " + error.code().message();
  } catch (const std::exception& error) {
    return std::string("No private folder for the region files can be made: ") + error.what();
  }
  RegionFiles& r = settings.regions;
  for (std::string* name : {&r.ProgFile, &r.EeFile, &r.UserIdFile, &r.ConfigFile})
    *name = InFolder(folder->path(), *name);
  settings.regionFolder = std::move(folder);
  return {};
}

std::filesystem::path RegionFilePath(const std::filesystem::path& folder, const std::string& name) {
  return folder / platform::PathFromUtf8(name);
}

}  // namespace programmer
