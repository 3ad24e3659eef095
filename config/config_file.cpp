#include "config/config_file.h"

#include <charconv>
#include <optional>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "config/text_compare.h"
#include "config/xml_cache.h"
#include "config/xml_file.h"

namespace config {
namespace {

constexpr std::string_view kMessages = "MESSAGES";
constexpr std::string_view kLists = "LISTES";
constexpr std::string_view kLanguageAttribute = "NOM";

// The section's NOM attribute, whatever the case of its name.
std::optional<std::string_view> LanguageOf(pugi::xml_node section) {
  for (auto attr : section.attributes()) {
    if (EqualsNoCase(attr.name(), kLanguageAttribute)) return attr.value();
  }
  return std::nullopt;
}

// The language sections of every `groupName` element under the document
// element, in document order, that are written in `language`.
std::vector<pugi::xml_node> SectionsOf(const pugi::xml_document& doc, std::string_view groupName,
                                       std::string_view language) {
  std::vector<pugi::xml_node> sections;
  for (auto group : doc.document_element().children()) {
    if (group.type() != pugi::node_element || !EqualsNoCase(group.name(), groupName)) continue;
    for (auto section : group.children()) {
      const auto sectionLanguage = LanguageOf(section);
      if (section.type() == pugi::node_element && sectionLanguage && EqualsNoCase(*sectionLanguage, language)) {
        sections.push_back(section);
      }
    }
  }
  return sections;
}

pugi::xml_node NthChildElement(pugi::xml_node node, int n) {
  for (auto child : node.children()) {
    if (child.type() == pugi::node_element && n-- == 0) return child;
  }
  return {};
}

pugi::xml_node FirstEntry(pugi::xml_node section) { return NthChildElement(section, 0); }

// An entry holds the key in its first child element and the text in its second.
std::optional<std::string> FindMessage(pugi::xml_node section, std::string_view trimmedKey) {
  for (auto entry : section.children()) {
    if (entry.type() != pugi::node_element) continue;
    if (EqualsNoCase(TrimBlanks(TextContent(NthChildElement(entry, 0))), trimmedKey)) {
      return TextContent(NthChildElement(entry, 1));
    }
  }
  return std::nullopt;
}

void AppendMessage(pugi::xml_node section, pugi::xml_node model, const std::string& key,
                   const std::string& text) {
  auto entry = section.append_copy(model);
  // A model entry without both children gets them, so that the key is found
  // next time.
  while (!NthChildElement(entry, 1)) entry.append_child(NthChildElement(entry, 0) ? "Texte" : "Cle");
  SetTextContent(NthChildElement(entry, 0), key);
  SetTextContent(NthChildElement(entry, 1), text);
}

// "True"/"False" in any case, or a decimal number (a point as separator).
std::optional<bool> ParseSwitch(std::string_view text) {
  auto t = TrimBlanks(text);
  if (EqualsNoCase(t, "True")) return true;
  if (EqualsNoCase(t, "False")) return false;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  // from_chars would also take "inf" and "nan", which are no switch values.
  if (t.empty() || !(t.front() == '-' || t.front() == '.' || (t.front() >= '0' && t.front() <= '9'))) {
    return std::nullopt;
  }
  double number = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return number != 0;
}

std::vector<std::string> SplitAtSpaces(const std::string& text) {
  std::vector<std::string> items;
  std::string::size_type start = 0;
  for (;;) {
    const auto space = text.find(' ', start);
    items.push_back(text.substr(start, space - start));
    if (space == std::string::npos) return items;
    start = space + 1;
  }
}

// Languages and keys compare without regard to case and keys without their
// blanks: one memo key for all the spellings of a lookup.
std::string MemoKey(std::string_view language, std::string_view trimmedKey) {
  std::string memoKey;
  memoKey.reserve(language.size() + 1 + trimmedKey.size());
  for (char c : language) memoKey += AsciiLower(c);
  memoKey += '\0';
  for (char c : trimmedKey) memoKey += AsciiLower(c);
  return memoKey;
}

}  // namespace

// The parsed file, and the messages found in it since it was parsed.
struct ConfigFile::Kept {
  explicit Kept(const std::filesystem::path& path) : xml(path) {}

  XmlCache xml;
  std::uint64_t foundGeneration = 0;
  std::unordered_map<std::string, std::string> found;
};

ConfigFile::ConfigFile(std::filesystem::path path)
    : path_(std::move(path)), kept_(std::make_shared<Kept>(path_)) {}
ConfigFile::~ConfigFile() = default;
ConfigFile::ConfigFile(const ConfigFile&) = default;
ConfigFile& ConfigFile::operator=(const ConfigFile&) = default;

std::string ConfigFile::LookupMessage(const std::string& language, const std::string& key,
                                      const std::string& fallback) const {
  auto& kept = *kept_;
  pugi::xml_document* doc = kept.xml.Current();
  if (!doc) return key;
  if (kept.foundGeneration != kept.xml.Generation()) {
    kept.found.clear();
    kept.foundGeneration = kept.xml.Generation();
  }
  const auto trimmedKey = TrimBlanks(key);
  const auto memoKey = MemoKey(language, trimmedKey);
  if (auto at = kept.found.find(memoKey); at != kept.found.end()) return at->second;

  // The first section that holds the key gives its text, and the file stays
  // as it is; otherwise every section of the language takes the key.
  const auto sections = SectionsOf(*doc, kMessages, language);
  for (auto section : sections) {
    if (auto text = FindMessage(section, trimmedKey)) return kept.found.emplace(memoKey, *text).first->second;
  }
  bool sectionWithoutEntry = false;
  for (auto section : sections) {
    if (auto model = FirstEntry(section)) {
      AppendMessage(section, model, key, fallback.empty() ? key : fallback);
    } else {
      sectionWithoutEntry = true;
    }
  }
  // A section without an entry to copy cannot take the key: leave the file as
  // its author wrote it rather than half complete it.
  if (sectionWithoutEntry) {
    kept.xml.Forget();
  } else {
    kept.xml.Save(*doc, beforeRename_);
  }
  return key;
}

bool ConfigFile::IsMaintenanceMode() const {
  const pugi::xml_document* doc = kept_->xml.Current();
  if (!doc) return false;
  const auto node = doc->select_node("//Configuration/Maintenance").node();
  if (!node) return false;
  return ParseSwitch(TextContent(node)).value_or(false);
}

void ConfigFile::Donne_Liste_Unites_Sortie(const std::string& language, const std::string& listName,
                                           ListTarget& list) const {
  const pugi::xml_document* doc = kept_->xml.Current();
  if (!doc) return;
  const auto wanted = TrimBlanks(listName);
  for (auto section : SectionsOf(*doc, kLists, language)) {
    for (auto child : section.children()) {
      if (child.type() != pugi::node_element || !EqualsNoCase(child.name(), wanted)) continue;
      list.Clear();
      int position = 0;
      for (const auto& item : SplitAtSpaces(TextContent(child))) list.AddItem(item, position++);
      return;
    }
  }
}

}  // namespace config
