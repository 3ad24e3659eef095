// fwloader without a window, for a build without Qt (the Windows build made
// here): every command line runs as the batch run, with its messages on the
// error stream and the outcome in the exit status.
#include <iostream>

#include "platform/clock.h"
#include "platform/program_folder.h"
#include "programmer/core/batch.h"
#include "programmer/core/picboot_library.h"
#include "programmer/core/program_command_line.h"

int main(int argc, char** argv) {
  const std::string commandLine = programmer::ProgramCommandLine(argc, argv);
  const auto folder = platform::ProgramFolder();
  programmer::LoadedBootloader boot(folder);
  platform::SystemClock clock;
  return programmer::RunBatch(commandLine, folder, boot, clock, std::cerr);
}
