#pragma once
// Everything before the programmer's window shows: the command line read into
// the settings, the INI file's device values, and the checks that end the run
// with one message each.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/prompter.h"
#include "programmer/core/settings.h"

namespace programmer {

// The program's own name: the title of its messages and the name of its INI
// file.
inline constexpr const char* kProgrammerTitle = "fwloader";
// The bootload command buffer holds this many bytes.
inline constexpr int kMaxCommandLength = 51;

std::filesystem::path IniPath(const std::filesystem::path& folder);

// The lines shown for an empty command line, joined by CR LF.
std::string HelpText();

// The settings to run with, or nothing when a check failed (its message has
// been shown) or the help text was shown.
std::optional<Settings> Startup(const std::string& commandLine, const std::filesystem::path& folder,
                                platform::Prompter& prompter);

// A message box with the programmer's title.
platform::Message ProgrammerMessage(std::string text, platform::Icon icon);

}  // namespace programmer
