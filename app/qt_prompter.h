#pragma once
// Message boxes and file dialogs with Qt, owned by the window that is active
// when they open.
#include "platform/prompter.h"

namespace app {

class QtPrompter : public platform::Prompter {
 public:
  platform::Answer show(const platform::Message& message) override;
  std::optional<std::string> openFile(const platform::FileDialog& dialog) override;
  std::optional<std::string> saveFile(const platform::FileDialog& dialog) override;
};

// "Hex files (*.hex)|*.hex|All (*.*)|*.*" as Qt writes it: "Hex files
// (*.hex);;All (*.*)". A description without its pattern gets it appended.
std::string QtFileFilter(const std::string& pairs);

}  // namespace app
