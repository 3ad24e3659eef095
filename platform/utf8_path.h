#pragma once
// File names as UTF-8 text. The command line, settings files and the JSON of
// the journal and the log carry names as UTF-8; mingw's std::filesystem reads
// and writes a narrow string through the C runtime's ANSI code page, so on
// Windows every crossing between text and path goes through char8_t.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The path named by UTF-8 text.
std::filesystem::path PathFromUtf8(std::string_view text);

// The path's name as UTF-8 text, for messages, JSON and other programs.
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace platform
