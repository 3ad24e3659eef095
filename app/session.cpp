#include "app/session.h"

#include <QTimer>
#include <QWidget>
#include <exception>
#include <iostream>

#include "app/exchange_progress.h"
#include "app/main_screen.h"
#include "config/message_keys.h"
#include "config/message_lookup.h"
#include "config/program_folder.h"

namespace app {

Session::Session(const Environment& environment)
    : prompter_(environment.prompter),
      clock_(environment.clock),
      runner_(environment.runner),
      link_(environment.link),
      folder_(environment.folder),
      config_(environment.folder / config::kConfigFileName),
      tables_(environment.folder),
      lookup_(config::MessageLookupFor(config_)),
      usb_(std::make_unique<meter::Multiusb>(state, prompter_, lookup_, link_)),
      meter_(std::make_unique<meter::Dorvane>(*usb_, state, clock_)),
      operations_(std::make_unique<meter::MeterOperations>(*meter_, params_)),
      progress_(std::make_unique<ExchangeProgress>([this]() -> QWidget* {
        if (userScreen != nullptr && userScreen->isVisible()) return userScreen;
        return mainScreen;
      })) {
  operations_->SetProgress([this](const meter::OperationProgress& step) { progress_->Report(step); });
}

Session::~Session() = default;

std::string Session::LookupMessage(const std::string& key) const {
  return config_.LookupMessage(config::keys::kEnglish, key, "");
}

bool Session::Report(const meter::OperationResult& result) {
  if (result.ok()) return true;
  if (result.busy()) return false;
  // A tick during this message box would meet the same failure and say it again.
  meter::Multiusb::Hold hold(*usb_);
  Say(meter::Describe(result, lookup_), kAppTitle, platform::Icon::Warning);
  return false;
}

void Session::ConnectTick(QTimer* timer, std::function<void()> tick) {
  QObject::connect(timer, &QTimer::timeout, timer, [this, tick = std::move(tick)] {
    if (Busy() || progress_->Waiting()) return;
    ExchangeProgress::Tick quiet(*progress_);
    // Nothing may leave a tick into the event loop; the next tick tries again.
    try {
      tick();
    } catch (const std::exception& e) {
      std::cerr << "dorvane: a timer tick failed: " << e.what() << '\n';
    }
  });
}

platform::Answer Session::Say(const std::string& text, const std::string& caption, platform::Icon icon,
                              platform::Buttons buttons) {
  return prompter_.show({text, caption, icon, buttons});
}

}  // namespace app
