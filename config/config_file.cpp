#include "config/config_file.h"

#include <charconv>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "config/folder_lock.h"
#include "config/text_compare.h"
#include "config/xml_cache.h"
#include "config/xml_file.h"

namespace config {
namespace {

constexpr std::string_view kMessages = "MESSAGES";
constexpr std::string_view kLists = "LISTES";
constexpr std::string_view kLanguageAttribute = "NOM";
constexpr const char* kDefaultLanguage = "English";
constexpr const char* kLanguagePath = "//Configuration/Langue";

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
      if (section.type() == pugi::node_element && sectionLanguage &&
          EqualsNoCase(*sectionLanguage, language)) {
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

pugi::xml_node FirstEntry(pugi::xml_node section) {
  return NthChildElement(section, 0);
}

// An entry holds the key in its first child element and the text in its second.
std::optional<std::string> FindEntryText(pugi::xml_node section, std::string_view trimmedKey) {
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

// The parsed file that is read now, and the messages found in it since it
// was parsed. The file read is the user's copy once it exists, the shipped
// defaults before (see ReadPath).
struct ConfigFile::Kept {
  explicit Kept(const std::filesystem::path& path) : xml(std::make_unique<XmlCache>(path)) {}

  // Follows the file to read; a memo of another file is dropped with it.
  void ReadFrom(const std::filesystem::path& path) {
    if (xml->Path() == path) return;
    xml = std::make_unique<XmlCache>(path);
    found.clear();
    foundGeneration = ~std::uint64_t{0};
  }

  std::unique_ptr<XmlCache> xml;
  std::uint64_t foundGeneration = 0;
  std::unordered_map<std::string, std::string> found;
};

ConfigFile::ConfigFile(std::filesystem::path path) : ConfigFile(std::move(path), {}) {}
ConfigFile::ConfigFile(std::filesystem::path path, std::filesystem::path defaults)
    : path_(std::move(path)), defaults_(std::move(defaults)), kept_(std::make_shared<Kept>(ReadPath())) {}
ConfigFile::~ConfigFile() = default;
ConfigFile::ConfigFile(const ConfigFile&) = default;
ConfigFile& ConfigFile::operator=(const ConfigFile&) = default;

std::filesystem::path ConfigFile::ReadPath() const {
  std::error_code ec;
  if (defaults_.empty() || std::filesystem::exists(path_, ec)) return path_;
  return defaults_;
}

pugi::xml_document* ConfigFile::Current() const {
  kept_->ReadFrom(ReadPath());
  return kept_->xml->Current();
}

bool ConfigFile::Save(const pugi::xml_document& doc) const {
  auto& kept = *kept_;
  if (kept.xml->Path() == path_) return kept.xml->Save(doc, beforeRename_);
  // The first save of the user's copy, which may be the first file of its
  // folder. `doc` belongs to the cache of the defaults: it goes only once
  // the copy is written.
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  auto copy = std::make_unique<XmlCache>(path_);
  const bool saved = copy->Save(doc, beforeRename_);
  if (saved) {
    kept.xml = std::move(copy);
    kept.found.clear();
    kept.foundGeneration = ~std::uint64_t{0};
  } else {
    kept.xml->Forget();
  }
  return saved;
}

std::optional<std::string> ConfigFile::Known(const std::string& language, std::string_view trimmedKey) const {
  pugi::xml_document* doc = Current();
  if (!doc) return std::nullopt;
  auto& kept = *kept_;
  if (kept.foundGeneration != kept.xml->Generation()) {
    kept.found.clear();
    kept.foundGeneration = kept.xml->Generation();
  }
  const auto memoKey = MemoKey(language, trimmedKey);
  if (auto at = kept.found.find(memoKey); at != kept.found.end()) return at->second;
  // The first section that holds the key gives its text.
  for (auto section : SectionsOf(*doc, kMessages, language)) {
    if (auto text = FindEntryText(section, trimmedKey))
      return kept.found.emplace(memoKey, *text).first->second;
  }
  return std::nullopt;
}

std::string ConfigFile::LookupMessage(const std::string& language, const std::string& key,
                                      const std::string& fallback) const {
  const auto trimmedKey = TrimBlanks(key);
  if (auto text = Known(language, trimmedKey)) return *text;
  if (!Current()) return key;
  // Every section of the language takes the key, in the file as it is under
  // the lock: another program may have completed it meanwhile, and its keys
  // must stay.
  const FolderLock lock(path_.parent_path());
  if (auto text = Known(language, trimmedKey)) return *text;
  pugi::xml_document* doc = Current();
  if (!doc) return key;
  bool sectionWithoutEntry = false;
  for (auto section : SectionsOf(*doc, kMessages, language)) {
    if (auto model = FirstEntry(section)) {
      AppendMessage(section, model, key, fallback.empty() ? key : fallback);
    } else {
      sectionWithoutEntry = true;
    }
  }
  // A section without an entry to copy cannot take the key: leave the file as
  // its author wrote it rather than half complete it.
  if (sectionWithoutEntry) {
    kept_->xml->Forget();
  } else {
    Save(*doc);
  }
  return key;
}

bool ConfigFile::IsMaintenanceMode() const {
  const pugi::xml_document* doc = Current();
  if (!doc) return false;
  const auto node = doc->select_node("//Configuration/Maintenance").node();
  if (!node) return false;
  return ParseSwitch(TextContent(node)).value_or(false);
}

void ConfigFile::Donne_Liste_Unites_Sortie(const std::string& language, const std::string& listName,
                                           ListTarget& list) const {
  const pugi::xml_document* doc = Current();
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

std::string ConfigFile::Language() const {
  const pugi::xml_document* doc = Current();
  if (!doc) return kDefaultLanguage;
  const std::string text = TextContent(doc->select_node(kLanguagePath).node());
  const auto chosen = TrimBlanks(text);
  return chosen.empty() ? kDefaultLanguage : std::string(chosen);
}

std::vector<std::string> ConfigFile::Languages() const {
  std::vector<std::string> names;
  const pugi::xml_document* doc = Current();
  if (!doc) return names;
  for (auto group : doc->document_element().children()) {
    if (group.type() != pugi::node_element || !EqualsNoCase(group.name(), kMessages)) continue;
    for (auto section : group.children()) {
      const auto name = LanguageOf(section);
      if (!name || TrimBlanks(*name).empty()) continue;
      const std::string trimmed(TrimBlanks(*name));
      bool known = false;
      for (const auto& n : names) known = known || EqualsNoCase(n, trimmed);
      if (!known) names.push_back(trimmed);
    }
  }
  return names;
}

bool ConfigFile::SetLanguage(const std::string& language) const {
  // Changed in the file as it is under the lock, so that keys another program
  // adds meanwhile stay.
  const FolderLock lock(path_.parent_path());
  pugi::xml_document* doc = Current();
  if (!doc) return false;
  auto node = doc->select_node(kLanguagePath).node();
  if (!node) {
    auto configuration = doc->select_node("//Configuration").node();
    if (!configuration) configuration = doc->document_element().append_child("Configuration");
    node = configuration.append_child("Langue");
  }
  SetTextContent(node, language);
  return Save(*doc);
}

std::optional<std::string> ConfigFile::FindMessage(const std::string& language,
                                                   const std::string& key) const {
  const pugi::xml_document* doc = Current();
  if (!doc) return std::nullopt;
  const auto trimmedKey = TrimBlanks(key);
  for (auto section : SectionsOf(*doc, kMessages, language)) {
    if (auto text = FindEntryText(section, trimmedKey)) return text;
  }
  return std::nullopt;
}

}  // namespace config
