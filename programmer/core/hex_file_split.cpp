// The HEX loader's part that writes the region files and shows its failure,
// beside the parsing of hex_file.cpp that other programs share.
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "programmer/core/hex_file.h"
#include "programmer/core/region_folder.h"
#include "programmer/core/startup.h"

namespace programmer {

namespace {

// A region file written beside its target and renamed over it only once the
// whole split has succeeded, so a failed split leaves the earlier files whole.
struct PendingFile {
  std::filesystem::path target;
  std::filesystem::path temporary;
  std::ofstream stream;

  bool open(const std::filesystem::path& folder, const std::string& name) {
    target = RegionFilePath(folder, name);
    temporary = target;
    temporary += ".partial";
    errno = 0;
    stream.open(temporary, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(stream);
  }
  ~PendingFile() {
    if (temporary.empty()) return;
    // Closed first: Windows does not remove a file that is still open.
    stream.close();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  }
};

int ShowFailure(platform::Prompter& prompter, const SplitFailure& failure) {
  prompter.show(ProgrammerMessage(SplitFailureText(failure), platform::Icon::Warning));
  return -1;
}

SplitFailure FailureFromErrno(int step) {
  const int number = errno != 0 ? errno : EIO;
  return {number, step, std::strerror(number)};
}

}  // namespace

int SplitHexFile(const std::filesystem::path& folder, const RegionFiles& regions, const std::string& path,
                 platform::Prompter& prompter) {
  const int check = CheckHexFile(folder, path);
  if (check < 0) return check;
  errno = 0;
  std::ifstream in(HexPathIn(folder, path), std::ios::binary);
  if (!in) return ShowFailure(prompter, FailureFromErrno(kStepOpenHex));
  std::array<PendingFile, 4> files;
  const std::array<std::pair<const std::string*, int>, 4> order{{{&regions.ProgFile, kStepCreateProg},
                                                                 {&regions.EeFile, kStepCreateEe},
                                                                 {&regions.UserIdFile, kStepCreateUserId},
                                                                 {&regions.ConfigFile, kStepCreateConfig}}};
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!files[i].open(folder, *order[i].first))
      return ShowFailure(prompter, FailureFromErrno(order[i].second));
  SplitFailure failure;
  const int rows =
      SplitHexStream(in, {&files[0].stream, &files[1].stream, &files[2].stream, &files[3].stream}, failure);
  if (rows < 0) return ShowFailure(prompter, failure);
  const int writeSteps[] = {kStepWriteProg, kStepWriteEe, kStepWriteUserId, kStepWriteConfig};
  for (std::size_t i = 0; i < files.size(); ++i) {
    errno = 0;
    files[i].stream.close();
    if (!files[i].stream) return ShowFailure(prompter, FailureFromErrno(writeSteps[i]));
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::error_code error;
    std::filesystem::rename(files[i].temporary, files[i].target, error);
    if (error) return ShowFailure(prompter, {error.value(), writeSteps[i], error.message()});
    files[i].temporary.clear();
  }
  return rows;
}

}  // namespace programmer
