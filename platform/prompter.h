#pragma once
// Message boxes and file dialogs: everything a person answers. The programs
// hand an implementation down; tests hand a script of answers.
#include <optional>
#include <string>

namespace platform {

enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct Message {
  std::string text;
  std::string caption;
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
};

struct FileDialog {
  std::string caption;
  std::string filter;         // "Hex files (*.hex)|*.hex" style, one pair per entry
  std::string startFolder;
  std::string defaultName;    // a bare file name, proposed in startFolder
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual Answer show(const Message& message) = 0;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> openFile(const FileDialog& dialog) = 0;
  virtual std::optional<std::string> saveFile(const FileDialog& dialog) = 0;
};

}  // namespace platform
