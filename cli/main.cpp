// dorvane-cli: every Dorvane meter operation from a shell, on the link
// library and the files that dorvane uses.
#include <clocale>
#include <csignal>
#include <iostream>
#include <string_view>

#include "cli/run.h"
#include "config/config_location.h"
#include "config/program_folder.h"
#include "meter/backup_store.h"
#include "meter/link_library.h"
#include "meter/operations_log.h"
#include "platform/console.h"
#include "platform/info_options.h"
#include "platform/utf8_path.h"

namespace {

volatile std::sig_atomic_t watching = 0;
volatile std::sig_atomic_t interrupted = 0;

// Ctrl-C ends the program at once, unless a command is watching for it to end
// cleanly (monitor closes its CSV file).
bool TakeInterrupt() {
  if (!watching) return false;
  interrupted = 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    platform::WriteVersionLine("dorvane-cli", std::cout);
    return 0;
  }
  // Dates in the user's short-date form, as dorvane's screens show them.
  std::setlocale(LC_TIME, "");
  platform::OnInterrupt(TakeInterrupt);
  platform::UseUtf8Console();

  const auto folder = config::ProgramFolder();
  meter::LoadedLinkLibrary link(platform::Utf8FromPath(folder), std::cerr);
  platform::SystemClock clock;
  cli::Environment environment{
      {std::cin, std::cout, std::cerr, platform::InputIsTerminal(), platform::ErrorIsTerminal()},
      link,
      clock,
      // The user's copy of config.xml when the program folder is read-only and
      // the copy exists, as dorvane reads it.
      config::ConfigFor(folder).ReadPath(),
      meter::DefaultOperationsLogPath(),
      meter::BackupStore().root(),
      folder,
      [](bool on) { watching = on ? 1 : 0; },
      [] { return interrupted != 0; },
  };
  return cli::Run(platform::Utf8Arguments(argc, argv), environment);
}
