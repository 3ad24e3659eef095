/*
 * Carries one command line from its parsing to an exit status. Startup yields the settings,
 * OwnMeter claims the meter, and only then does RunSequence get the bootloader. A refusal at
 * either of the first two steps returns before the sequence starts.
 */
#include "programmer/core/batch.h"

#include "programmer/core/meter_owner.h"
#include "programmer/core/sequence.h"
#include "programmer/core/startup.h"
#include "programmer/core/stream_prompter.h"

namespace programmer {

int RunBatch(const std::string& commandLine, const std::filesystem::path& folder, Bootloader& boot,
             platform::Clock& clock, std::ostream& messages) {
  StreamPrompter prompter(messages);
  auto settings = Startup(commandLine, folder, prompter);
  if (!settings) return kExitRefused;
  platform::MeterLock lock;  // held until the run ends
  if (const auto refusal = OwnMeter(*settings, lock)) {
    messages << *refusal << '\n';
    return kExitFailed;
  }
  StreamView view(messages);
  return ExitStatusFor(RunSequence({*settings, boot, prompter, clock, view}, messages));
}

// A cancelled run counts like a failed one: stopped at NothingSent it gives 1, at any later stage
// 3.
int ExitStatusFor(const SequenceResult& result) {
  switch (result.outcome) {
    case Outcome::Completed:
    case Outcome::Identified:
      return kExitCompleted;
    case Outcome::Failed:
    case Outcome::Cancelled:
      break;
  }
  return result.reached == Stage::NothingSent ? kExitFailed : kExitInBootloader;
}

// The numbers are written out in the text, so a change to the kExit constants must be repeated
// here.
std::string ExitStatusHelp() {
  return "Exit status:\n"
         "    0  programmed (with idonly: the device shown)\n"
         "    1  failed before the boot loader answered: the device still runs its firmware\n"
         "    2  command line or INI file refused: nothing sent\n"
         "    3  failed once the boot loader had answered: the device is left in its boot loader\n";
}

}  // namespace programmer
