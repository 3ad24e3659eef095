/*
 * Reads an INI text into a map of sections, each a map of keys to values, and answers lookups from
 * it. Load fetches the whole file and hands it to Parse. Names are trimmed and upper-cased both
 * when stored and when looked up, so case and outer blanks do not matter.
 */
#include "programmer/core/ini_file.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "programmer/core/text.h"

namespace programmer {

namespace {
std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

// A value written between double quotes keeps its blanks, as the Windows
// profile reader does.
std::string Unquoted(std::string value) {
  // The size test keeps a value that is a single quote character from counting as its own pair.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}
}  // namespace

std::optional<IniFile> IniFile::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return Parse(text);
}

IniFile IniFile::Parse(const std::string& text) {
  IniFile ini;
  std::istringstream lines(text);
  std::string line;
  // Null until the first section header, so keys above it are skipped. Adding sections to a
  // std::map does not move the others, so the pointer stays good.
  std::map<std::string, std::string>* current = nullptr;
  while (std::getline(lines, line)) {
    line = Trim(WithoutLineEnd(line));
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      const std::string name =
          ToUpper(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      // A section that appears again goes on filling the same map.
      current = &ini.sections_[name];
      continue;
    }
    const auto equals = line.find('=');
    if (!current || equals == std::string::npos) continue;
    const std::string key = ToUpper(Trim(line.substr(0, equals)));
    if (key.empty()) continue;
    // emplace keeps the first value of a repeated key. The split is at the first "=", so "A=B=C"
    // stores "B=C" under A.
    current->emplace(key, Unquoted(Trim(line.substr(equals + 1))));
  }
  return ini;
}

// A missing section, a missing key and an empty value all give an empty text, so callers cannot
// tell them apart.
std::string IniFile::ReadIniValue(const std::string& section, const std::string& key) const {
  const auto s = sections_.find(ToUpper(Trim(section)));
  if (s == sections_.end()) return {};
  const auto k = s->second.find(ToUpper(Trim(key)));
  if (k == s->second.end()) return {};
  return k->second.substr(0, kMaxValueLength);
}

}  // namespace programmer
