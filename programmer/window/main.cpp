// fwloader: erases and reprograms a Halyx device's flash through its USB
// bootloader, from an Intel HEX file. All instructions come from the command
// line and from fwloader.INI beside the program.
#include <QApplication>
#include <iostream>

#include "platform/clock.h"
#include "platform/info_options.h"
#include "platform/program_folder.h"
#include "programmer/core/batch.h"
#include "programmer/core/command_line.h"
#include "programmer/core/meter_owner.h"
#include "programmer/core/picboot_library.h"
#include "programmer/core/program_command_line.h"
#include "programmer/core/startup.h"
#include "programmer/window/frm_main.h"
#include "programmer/window/qt_prompter.h"

int main(int argc, char** argv) {
  // The help text of the message box, with plain line ends for a terminal.
  std::string help = programmer::HelpText() + "\n";
  for (auto cr = help.find('\r'); cr != std::string::npos; cr = help.find('\r', cr)) help.erase(cr, 1);
  help += "\n" + programmer::ExitStatusHelp();
  if (const auto status =
          platform::AnswerInfoOption(argc, argv, programmer::kProgrammerTitle, help.c_str(), std::cout))
    return *status;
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
  if (!settings) return programmer::kExitRefused;
  platform::MeterLock lock;  // held until the window closes
  if (const auto refusal = programmer::OwnMeter(*settings, lock)) {
    prompter.show({*refusal, programmer::kProgrammerTitle, platform::Icon::Critical, platform::Buttons::Ok});
    return programmer::kExitFailed;
  }
  programmer::frmMain window(*settings, boot, prompter, clock, std::cerr);
  prompter.setParent(&window);
  window.show();
  app.exec();
  // The caller learns the outcome (0 only when the run completed) and, after
  // a failure, whether the meter was left in its bootloader.
  const auto result = window.result();
  return result ? programmer::ExitStatusFor(*result) : programmer::kExitFailed;
}
