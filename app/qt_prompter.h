#pragma once
// Message boxes and file dialogs with Qt, owned by the window that is active
// when they open.
#include "platform/prompter.h"

class QFileDialog;

namespace app {

class QtPrompter : public platform::Prompter {
 public:
  platform::Answer show(const platform::Message& message) override;
  std::optional<std::string> openFile(const platform::FileDialog& dialog) override;
  std::optional<std::string> saveFile(const platform::FileDialog& dialog) override;
  platform::Answer showTable(const platform::TableMessage& table) override;
  bool openFolder(const std::string& folder) override;

 protected:
  // Runs a file dialog as built from a request and gives its result
  // (QDialog::Accepted or Rejected). Tests look at the dialog here.
  virtual int Run(QFileDialog& box);
};

// "Hex files (*.hex)|*.hex|All (*.*)|*.*" as Qt writes it: "Hex files
// (*.hex);;All (*.*)". A description without its pattern gets it appended.
std::string QtFileFilter(const std::string& pairs);

}  // namespace app
