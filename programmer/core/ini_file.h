#pragma once
// The programmer's INI file, read once and only read: "[section]" lines open a
// section, "key=value" lines follow. Section and key names match without
// regard to case, a missing key reads as "", and a value is cut to its first
// 49 characters.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace programmer {

class IniFile {
 public:
  static constexpr std::size_t kMaxValueLength = 49;

  // Nothing when the file cannot be opened for reading.
  static std::optional<IniFile> Load(const std::filesystem::path& path);
  static IniFile Parse(const std::string& text);

  std::string ReadIniValue(const std::string& section, const std::string& key) const;

 private:
  // Keyed by upper-cased section and key; the first of repeated names counts.
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace programmer
