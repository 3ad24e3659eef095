/*
 * Stands in for the message boxes, file dialogs and status line of a run without a window, writing
 * text to a stream and answering at once. Each line ends in std::endl, so it is flushed as soon as
 * it is written.
 */
#include "programmer/core/stream_prompter.h"

namespace programmer {

namespace {
const char* Prefix(platform::Icon icon) {
  switch (icon) {
    case platform::Icon::Critical:
      return "error: ";
    case platform::Icon::Warning:
      return "warning: ";
    default:
      return "";
  }
}
}  // namespace

platform::Answer StreamPrompter::show(const platform::Message& message) {
  std::string text = message.text;
  // The identification message separates its parts by a lone carriage return.
  for (std::size_t at = 0; (at = text.find('\r', at)) != std::string::npos;)
    if (at + 1 < text.size() && text[at + 1] == '\n')
      text.erase(at, 1);
    else
      text[at] = '\n';
  out_ << message.caption << ": " << Prefix(message.icon) << text << std::endl;
  // Nobody can answer, so the buttons decide: questions get Yes, while a retry is declined.
  switch (message.buttons) {
    case platform::Buttons::YesNo:
    case platform::Buttons::YesNoCancel:
      return platform::Answer::Yes;
    case platform::Buttons::RetryCancel:
      return platform::Answer::Cancel;
    case platform::Buttons::AbortRetryIgnore:
      return platform::Answer::Abort;
    default:
      return platform::Answer::Ok;
  }
}

std::optional<std::string> StreamPrompter::openFile(const platform::FileDialog&) {
  out_ << "fwloader: error: no HEX file named (option prg=<hex file>)" << std::endl;
  return std::nullopt;
}

std::optional<std::string> StreamPrompter::saveFile(const platform::FileDialog&) {
  return std::nullopt;
}

void StreamView::setStatus(const std::string& text) {
  out_ << "fwloader: " << text << std::endl;
}

}  // namespace programmer
