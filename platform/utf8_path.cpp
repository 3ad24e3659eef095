/*
 * Converts between text and path, through char8_t on Windows and byte for byte elsewhere.
 */
#include "platform/utf8_path.h"

namespace platform {

#ifdef _WIN32
std::filesystem::path PathFromUtf8(std::string_view text) {
  // A u8string source makes the path constructor decode UTF-8; a plain std::string would be read
  // in the narrow encoding.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
#else
// Linux names are bytes, taken as they stand.
std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(text);
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  return path.string();
}
#endif

}  // namespace platform
