#pragma once
// A prompter that records every message and dialog and answers from a script.
// With the script empty, a message is answered with its first button's answer
// (Ok or Yes...) and a dialog with "cancelled".
#include <deque>
#include <vector>

#include "platform/prompter.h"

namespace platform::fakes {

class ScriptedPrompter : public Prompter {
 public:
  Answer show(const Message& message) override;
  std::optional<std::string> openFile(const FileDialog& dialog) override;
  std::optional<std::string> saveFile(const FileDialog& dialog) override;

  std::deque<Answer> answers;
  std::deque<std::optional<std::string>> paths;

  std::vector<Message> shown;
  std::vector<FileDialog> dialogs;
};

}  // namespace platform::fakes
