// fwloader: erases and reprograms a Halyx device's flash through its USB
// bootloader, from an Intel HEX file. All instructions come from the command
// line and from fwloader.INI beside the program.
#include <QApplication>
#include <iostream>

#include "platform/clock.h"
#include "platform/program_folder.h"
#include "programmer/core/batch.h"
#include "programmer/core/command_line.h"
#include "programmer/core/picboot_library.h"
#include "programmer/core/program_command_line.h"
#include "programmer/core/startup.h"
#include "programmer/window/frm_main.h"
#include "programmer/window/qt_prompter.h"

int main(int argc, char** argv) {
  const std::string commandLine = programmer::ProgramCommandLine(argc, argv);
  const auto folder = platform::ProgramFolder();
  programmer::LoadedBootloader boot(folder);
  platform::SystemClock clock;
  if (programmer::HasOption(commandLine, "BATCH"))
    return programmer::RunBatch(commandLine, folder, boot, clock, std::cerr);

  QApplication app(argc, argv);
  QApplication::setApplicationName(programmer::kProgrammerTitle);
  programmer::QtPrompter prompter;
  auto settings = programmer::Startup(commandLine, folder, prompter);
  if (!settings) return 0;
  programmer::frmMain window(*settings, boot, prompter, clock, std::cerr);
  prompter.setParent(&window);
  window.show();
  return app.exec();
}
