#pragma once
// Message boxes and file dialogs: everything a person answers. The programs
// hand an implementation down; tests hand a script of answers.
#include <optional>
#include <string>
#include <vector>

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
  std::string filter;  // "Hex files (*.hex)|*.hex" style, one pair per entry
  std::string startFolder;
  std::string defaultName;  // a bare file name, proposed in startFolder
  // The chosen file is added to, not replaced: choosing one that exists asks
  // nothing.
  bool appends = false;
};

// A table for a person to read, with a question or a note under it: the
// differences between a meter and a settings file, the log of operations.
struct TableMessage {
  std::string caption;
  std::string text;  // above the table
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::string question;  // under the table; empty for none
  Buttons buttons = Buttons::Ok;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual Answer show(const Message& message) = 0;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> openFile(const FileDialog& dialog) = 0;
  virtual std::optional<std::string> saveFile(const FileDialog& dialog) = 0;
  // Shows a table; a prompter without tables shows its rows as lines of text.
  virtual Answer showTable(const TableMessage& table);
  // Opens `folder` in the desktop's file manager; false when it could not.
  // A prompter without a desktop opens nothing.
  virtual bool openFolder(const std::string& folder);
};

}  // namespace platform
