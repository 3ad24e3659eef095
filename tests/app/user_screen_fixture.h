#pragma once
// A user screen over one simulated Dorvane: the maintenance screen prepared,
// the meter selected as the device list would leave it, and the user screen's
// start-up run. Tests change the meter's EEPROM before the start-up through
// `Eeprom`, and look at it afterwards.
#include <functional>
#include <memory>

#include "app/second_screen.h"
#include "sim/dorvane_block.h"
#include "tests/app/screen_fixture.h"

namespace app::testing {

class UserScreenTest : public ScreenTest {
 public:
  static constexpr std::uint32_t kId = 0x1A2B;

  explicit UserScreenTest(std::array<std::uint8_t, 3> version = {1, 6, 1}) { sim.add(kId, 13, version); }

  // The meter's EEPROM as it is now, and a change to it.
  sim::Bytes Eeprom() { return sim.service().memory(kId).eeprom; }
  void ChangeEeprom(const std::function<void(sim::Bytes&)>& change) {
    auto bytes = Eeprom();
    change(bytes);
    sim.service().setEeprom(kId, bytes);
  }

  // Builds the user screen and runs its start-up.
  SecondScreen& User() {
    if (!user_) {
      Screen();
      session.state.UsbId = static_cast<std::int32_t>(kId);
      session.state.connected = true;
      user_ = std::make_unique<SecondScreen>(session);
      session.userScreen = user_.get();
      user_->Form_Load();
    }
    return *user_;
  }

  bool WasShown(const std::string& text) const {
    for (const auto& shown : Shown()) {
      if (shown.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::unique_ptr<SecondScreen> user_;
};

}  // namespace app::testing
