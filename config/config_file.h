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
// off. Saves replace the file in one step (temporary file and rename).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "config/list_target.h"

namespace config {

class ConfigFile {
 public:
  explicit ConfigFile(std::filesystem::path path);
  ~ConfigFile();
  ConfigFile(const ConfigFile&);
  ConfigFile& operator=(const ConfigFile&);

  const std::filesystem::path& Path() const { return path_; }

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

  // Runs between writing the temporary file and renaming it; returning false
  // abandons the save. Lets tests stop a save part way.
  void SetBeforeRenameHook(std::function<bool()> hook) { beforeRename_ = std::move(hook); }

 private:
  struct Kept;

  std::filesystem::path path_;
  std::function<bool()> beforeRename_;
  std::shared_ptr<Kept> kept_;
};

}  // namespace config
