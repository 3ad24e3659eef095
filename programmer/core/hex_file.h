#pragma once
// The Intel HEX loader: a first pass proves that the file is well formed, a
// second cuts its data records into 16-byte rows and writes them as text into
// the four region files (program memory, EEPROM data, user id, configuration).
#include <filesystem>
#include <iosfwd>
#include <string>

#include "platform/prompter.h"
#include "programmer/core/settings.h"

namespace programmer {

// CheckHexFile results.
enum HexCheck : int {
  kHexOk = 1,
  kHexEmpty = -1,
  kHexBadChecksum = -3,
  kHexBadLine = -4,
  kHexNoEndRecord = -5,
  kHexUnreadable = -6,
};

// Step codes of a failed split, shown in its "ERR" message.
enum SplitStep : int {
  kStepAccess = 1,
  kStepOpenHex = 2,
  kStepCreateProg = 3,
  kStepCreateEe = 4,
  kStepCreateUserId = 5,
  kStepCreateConfig = 6,
  kStepReading = 7,
  kStepWriteProg = 8,
  kStepWriteUserId = 9,
  kStepWriteConfig = 10,
  kStepWriteEe = 11,
  kStepRecordRead = 99,
};

// `path` in UTF-8; a relative path is taken relative to the programmer's folder.
std::filesystem::path HexPathIn(const std::filesystem::path& folder, const std::string& path);

int CheckHexStream(std::istream& in);
int CheckHexFile(const std::filesystem::path& folder, const std::string& path);

// Where the rows of each region go.
struct RegionStreams {
  std::ostream* prog;
  std::ostream* ee;
  std::ostream* userId;
  std::ostream* config;
};

struct SplitFailure {
  int number = 0;  // the failing operation's error number
  int step = 0;    // the step reached
  std::string description;
};

// Splits an already checked HEX text; the number of program rows, or -1 with
// `failure` filled.
int SplitHexStream(std::istream& in, const RegionStreams& out, SplitFailure& failure);

// The number of program rows written, the CheckHexFile code when the file is
// not well formed, or -1 after showing the "ERR" message. The region files are
// replaced only when the whole split succeeded.
int SplitHexFile(const std::filesystem::path& folder, const RegionFiles& regions, const std::string& path,
                 platform::Prompter& prompter);

// "ERR <number>/<step> (<description>)".
std::string SplitFailureText(const SplitFailure& failure);

}  // namespace programmer
