#pragma once
// A prompter that records every message and dialog and answers from a script.
// With the script empty, a message is answered with its first button's answer
// (Ok or Yes...) and a dialog with "cancelled". Folders are recorded, not
// opened.
#include <deque>
#include <vector>

#include "platform/prompter.h"

namespace platform::fakes {

class ScriptedPrompter : public Prompter {
 public:
  Answer show(const Message& message) override;
  std::optional<std::string> openFile(const FileDialog& dialog) override;
  std::optional<std::string> saveFile(const FileDialog& dialog) override;
  // A table takes its answer from `answers` too.
  Answer showTable(const TableMessage& table) override;
  bool openFolder(const std::string& folder) override;

  std::deque<Answer> answers;
  std::deque<std::optional<std::string>> paths;

  std::vector<Message> shown;
  std::vector<FileDialog> dialogs;
  std::vector<TableMessage> tables;
  std::vector<std::string> foldersOpened;
};

}  // namespace platform::fakes
