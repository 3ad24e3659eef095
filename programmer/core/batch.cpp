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

int ExitStatusFor(Outcome outcome) {
  switch (outcome) {
    case Outcome::Completed:
    case Outcome::Identified:
      return kExitCompleted;
    case Outcome::Failed:
    case Outcome::Cancelled:
      break;
  }
  return kExitFailed;
}

}  // namespace programmer
