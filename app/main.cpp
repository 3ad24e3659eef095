// dorvane: the service tool of the Dorvane flow meter.
#include <QApplication>
#include <iostream>

#include "app/exchange_progress.h"
#include "app/main_screen.h"
#include "app/qt_clock.h"
#include "app/qt_process_runner.h"
#include "app/qt_prompter.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/usage.h"
#include "app/user_screen_start.h"
#include "config/program_folder.h"
#include "platform/info_options.h"

int main(int argc, char** argv) {
  if (const auto status = platform::AnswerInfoOption(argc, argv, "dorvane", app::kUsage, std::cout))
    return *status;
  QApplication application(argc, argv);
  QApplication::setApplicationName(app::kAppTitle);
  // The maintenance screen stays hidden for the whole run; the program ends
  // when the user screen ends it.
  QApplication::setQuitOnLastWindowClosed(false);

  app::QtPrompter prompter;
  app::QtClock clock;
  app::QtProcessRunner runner;
  const std::filesystem::path folder = config::ProgramFolder();
  meter::LoadedLinkLibrary link(folder.string());
  app::Session session({prompter, clock, runner, link, folder});
  clock.ShowPausesOn(&session.progress());

  app::MainScreen mainScreen(session);
  app::RunStartup(session, mainScreen, app::StartUserScreen);
  return QApplication::exec();
}
