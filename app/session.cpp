#include "app/session.h"

#include "config/message_keys.h"
#include "config/config_location.h"
#include "config/localised_lookup.h"

namespace app {

Session::Session(const Environment& environment)
    : prompter_(environment.prompter),
      clock_(environment.clock),
      runner_(environment.runner),
      link_(environment.link),
      folder_(environment.folder),
      config_(config::ConfigFor(environment.folder)),
      tables_(environment.folder),
      lookup_(config::LocalisedLookup(config_)),
      usb_(std::make_unique<meter::Multiusb>(state, prompter_, lookup_, link_)),
      meter_(std::make_unique<meter::Dorvane>(*usb_, state, clock_)) {}

Session::~Session() = default;

std::string Session::LookupMessage(const std::string& key) const {
  return lookup_(config::keys::kEnglish, key, "");
}

platform::Answer Session::Say(const std::string& text, const std::string& caption, platform::Icon icon,
                              platform::Buttons buttons) {
  return prompter_.show({text, caption, icon, buttons});
}

}  // namespace app
