#include "cli/program_run.h"

#include "meter/update_steps.h"
#include "platform/meter_lock.h"
#include "platform/program_start.h"

namespace cli {

platform::ProcessExit RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // DORVANE_METER_OWNER names the meters whose locks we hold, so that the
  // started programmer works under them instead of finding its meter in use.
  // The programmer reads its Windows command line as it stands (split at
  // ";", blanks kept), so its options go unquoted.
  return platform::RunBounded(program, arguments, platform::MeterOwnerEntry(), meter::kProgrammerTimeLimit,
                              platform::ArgumentForm::AsWritten);
}

}  // namespace cli
