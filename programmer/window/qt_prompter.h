#pragma once
// Message boxes and the open-file dialog of the programmer, with Qt.
#include <QWidget>

#include "platform/prompter.h"

namespace programmer {

class QtPrompter : public platform::Prompter {
 public:
  explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  platform::Answer show(const platform::Message& message) override;
  std::optional<std::string> openFile(const platform::FileDialog& dialog) override;
  std::optional<std::string> saveFile(const platform::FileDialog& dialog) override;

  // "Text (*.X)|*.X|All (*.*)|*.*" as a Qt filter "Text (*.X);;All (*.*)".
  static QString QtFilter(const std::string& filter);

 private:
  QWidget* parent_;
};

}  // namespace programmer
