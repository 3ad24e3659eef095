/*
 * Records each request before answering it, so a test can check what was asked even when the
 * script has run out. Messages and tables draw from one queue of answers, and open and save
 * dialogs from one queue of paths, so a script must list its entries in the order the calls come.
 */
#include "platform/testing/scripted_prompter.h"

namespace platform::fakes {

namespace {
Answer firstButton(Buttons buttons) {
  switch (buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
      return Answer::Yes;
    case Buttons::RetryCancel:
      return Answer::Retry;
    case Buttons::AbortRetryIgnore:
      return Answer::Abort;
    case Buttons::Ok:
    case Buttons::OkCancel:
      break;
  }
  return Answer::Ok;
}
}  // namespace

Answer ScriptedPrompter::show(const Message& message) {
  shown.push_back(message);
  // The scripted answer is not checked against the buttons offered; only this fallback depends on
  // them.
  if (answers.empty()) return firstButton(message.buttons);
  Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

Answer ScriptedPrompter::showTable(const TableMessage& table) {
  tables.push_back(table);
  if (answers.empty()) return firstButton(table.buttons);
  Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

bool ScriptedPrompter::openFolder(const std::string& folder) {
  foldersOpened.push_back(folder);
  return true;
}

std::optional<std::string> ScriptedPrompter::openFile(const FileDialog& dialog) {
  dialogs.push_back(dialog);
  // A scripted nullopt also means cancelled, which lets a test cancel one dialog and answer the
  // next.
  if (paths.empty()) return std::nullopt;
  auto path = paths.front();
  paths.pop_front();
  return path;
}

std::optional<std::string> ScriptedPrompter::saveFile(const FileDialog& dialog) {
  return openFile(dialog);
}

}  // namespace platform::fakes
