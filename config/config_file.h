#pragma once
// config.xml: the program's message texts (looked up by their English text,
// the file completing itself with every key it lacks), the word lists of the
// drop-down lists, and the maintenance-mode switch.
//
// Every call sees what the file holds at that moment: it may be edited while
// the program runs, and a technician turns maintenance mode on by editing it.
// The parsed file is kept between calls and parsed again only when the file
// changed (see xml_cache.h); a message once found is kept until then. Copies
// of a ConfigFile share what is kept; all of them are used from one thread.
//
// A config.xml that is missing or not well-formed is never written: every
// lookup then gives its key, the lists stay as they are and maintenance mode is
// off. Saves replace the file in one step (temporary file and rename), and
// a change is made under a lock of the file's folder to the file as it is
// then, so that two programs completing the file at once lose nothing.
//
// An installed program's folder cannot be written: there the file is the
// user's own copy, read when it exists and otherwise taken from the shipped
// defaults, and the first save makes the copy (see config_location.h).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/list_target.h"

namespace pugi {
class xml_document;
}

namespace config {

class ConfigFile {
 public:
  explicit ConfigFile(std::filesystem::path path);
  // `path` is read when it exists, else `defaults`; saves always go to `path`.
  ConfigFile(std::filesystem::path path, std::filesystem::path defaults);
  ~ConfigFile();
  // Copies share what is kept of the parsed file.
  ConfigFile(const ConfigFile&);
  ConfigFile& operator=(const ConfigFile&);

  // Where the file is saved.
  const std::filesystem::path& Path() const { return path_; }
  // Where the file is read from now.
  std::filesystem::path ReadPath() const;

  // The text of the message `key` in `language`. A key that a section of the
  // language lacks is appended to it, with `fallback` (or the key when
  // `fallback` is empty) as its text, and the key is returned.
  std::string LookupMessage(const std::string& language, const std::string& key,
                            const std::string& fallback = {}) const;

  // Configuration/Maintenance: "True"/"False" in any case, or a number that is
  // not 0. Anything else, or no such element, is off.
  bool IsMaintenanceMode() const;

  // Fills `list` with the words of the list `listName` of `language`, each
  // with its position as item data. Leaves `list` alone when there is no such
  // list.
  void Donne_Liste_Unites_Sortie(const std::string& language, const std::string& listName,
                                 ListTarget& list) const;

  // The chosen language of the messages: Configuration/Langue, "English"
  // when the file names none.
  std::string Language() const;
  // The NOM of every section of MESSAGES, in file order, each name once.
  std::vector<std::string> Languages() const;
  // Keeps `language` as the choice. False when the file could not be written.
  bool SetLanguage(const std::string& language) const;
  // The text of `key` in `language`, without completing the file.
  std::optional<std::string> FindMessage(const std::string& language, const std::string& key) const;

  // Runs between writing the temporary file and renaming it; returning false
  // abandons the save. Lets tests stop a save part way.
  void SetBeforeRenameHook(std::function<bool()> hook) { beforeRename_ = std::move(hook); }

 private:
  struct Kept;
  // The document of the file read now (ReadPath), parsed once and kept while
  // the file stays the same; nullptr when it is missing or not well-formed.
  pugi::xml_document* Current() const;
  bool Save(const pugi::xml_document& doc) const;
  // The text of a key that the file holds now (kept once found).
  std::optional<std::string> Known(const std::string& language, std::string_view trimmedKey) const;

  std::filesystem::path path_;
  std::filesystem::path defaults_;
  std::function<bool()> beforeRename_;
  std::shared_ptr<Kept> kept_;
};

}  // namespace config
