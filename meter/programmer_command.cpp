/*
 * Builds the option text that starts the firmware programmer and turns the way that process ended
 * into words for the user. The Windows command line and the program-with-arguments form both take
 * their options from ProgrammerOptions, which puts the path in unchecked, so RefusedHexPath has to
 * be asked first. After the run, ProgrammerResult words the failure and gets the state of the
 * meter from MeterLeftBy.
 */
#include "meter/programmer_command.h"

#include <algorithm>
#include <cctype>

#include "meter/message_lookup.h"
#include "meter/update_steps.h"
#include "platform/utf8_path.h"

namespace meter {
namespace {

// The id is appended straight after the last "=", so USBID has to stay at the end of this text.
constexpr const char* kDeviceOptions = " ;device=dorvane;try_both;USBID=";

// The language comes from a file the user edits: it must stay one option.
std::string LanguageOption(const std::string& language) {
  // Taken as unsigned because std::isalnum is undefined for negative values, which the bytes of
  // accented letters can be. "French;prg=x" fails at the ";" and gives English, as an empty name
  // does.
  const bool plain = !language.empty() && std::all_of(language.begin(), language.end(), [](unsigned char c) {
    return std::isalnum(c) || c == ' ' || c == '-' || c == '_';
  });
  return plain ? language : std::string(config::keys::kEnglish);
}

}  // namespace

std::string ProgrammerOptions(std::int32_t usbId, const std::string& hexPath, const std::string& language) {
  return "LANGUE=" + LanguageOption(language) + kDeviceOptions + std::to_string(usbId) + ";prg=" + hexPath;
}

std::string WindowsCommandLine(const std::string& folder, std::int32_t usbId, const std::string& hexPath,
                               const std::string& language) {
  return folder + "\\fwloader.exe " + ProgrammerOptions(usbId, hexPath, language);
}

ProgrammerStart ProgrammerStartFor(const std::filesystem::path& folder, std::int32_t usbId,
                                   const std::string& hexPath, const std::string& language) {
#ifdef _WIN32
  const char* name = "fwloader.exe";
#else
  const char* name = "fwloader";
#endif
  // Absolute, so that no program of the same name elsewhere is started instead.
  const std::filesystem::path program = std::filesystem::absolute(folder / name);
  return {platform::Utf8FromPath(program), {ProgrammerOptions(usbId, hexPath, language)}};
}

std::optional<std::string> RefusedHexPath(const std::string& hexPath) {
  if (hexPath.find(';') != std::string::npos) return std::string(kPathWithSemicolon);
  return std::nullopt;
}

MeterLeft MeterLeftBy(const platform::ProcessExit& exit) {
  // The exit code is read last, once the process is known to have started and not crashed.
  if (!exit.started) return MeterLeft::AsItWas;
  if (exit.crashed) return MeterLeft::Unknown;
  switch (exit.exitCode) {
    case 0:
      return MeterLeft::Programmed;
    case 1:
    case 2:
      return MeterLeft::AsItWas;
    case 3:
      return MeterLeft::InBootloader;
    default:
      return MeterLeft::Unknown;
  }
}

namespace {

// What the exit status tells of the meter, after the sentence of the status.
std::string LeftWords(MeterLeft left) {
  switch (left) {
    case MeterLeft::AsItWas:
      return " It stopped before the meter's boot loader answered: nothing was programmed.";
    case MeterLeft::InBootloader:
      return " The meter is left in its boot loader.";
    case MeterLeft::Programmed:
    case MeterLeft::Unknown:
      break;
  }
  return "";
}

}  // namespace

OperationResult ProgrammerResult(const platform::ProcessExit& exit) {
  OperationResult result;
  if (exit.succeeded()) return result;
  result.outcome = Outcome::ProgrammerFailed;
  // The order decides the wording: a timed-out run is reported as such even if it also counts as
  // crashed. Status 3 gives "fwloader ended with exit status 3. The meter is left in its boot
  // loader."; status 7 gives the first sentence alone.
  result.what = !exit.started ? "fwloader could not be started."
                : exit.timedOut
                    ? "fwloader did not finish within " + std::to_string(kProgrammerTimeLimit.count()) +
                          " minutes and was stopped."
                : exit.crashed ? "fwloader stopped without finishing."
                               : "fwloader ended with exit status " + std::to_string(exit.exitCode) + "." +
                                     LeftWords(MeterLeftBy(exit));
  return result;
}

}  // namespace meter
