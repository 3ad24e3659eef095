#pragma once
// The maintenance screen connected to one simulated Dorvane through the real
// link library. The meter's measurements and captures run on a test clock of
// their own, so a test moves the meter's time between exchanges; the
// program's pauses run on the program's test clock. The screen's start-up
// preparation has run and the meter is selected, as after a pick in the
// device list.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "meter/parameter_block.h"
#include "tests/app/screen_fixture.h"
#include "tests/meter/simulated_dorvane.h"

namespace app::testing {

class MeterScreenTest {
 public:
  static constexpr std::uint32_t kMeter = 0x1A2B;
  static constexpr std::uint32_t kSilent = 0x2C3D;

  // `models`: the meters' behaviour, the standard simulated Dorvane when empty.
  explicit MeterScreenTest(sim::ModelFactory models = {}) : sim(std::move(models)) {
    sim.add(kMeter);
    sim.add(kSilent);
    sim.service().setSilent(kSilent, true);
    session.state.UsbId = static_cast<std::int32_t>(kMeter);
    session.state.connected = true;
    screen.Form_Load();
    session.state.OnLoad = false;
  }

  // The meter's EEPROM as a read image, to look at with the typed accessors.
  meter::ParameterBlock Stored() const {
    meter::ParameterBlock block;
    const auto eeprom = sim.eeprom(kMeter);
    std::copy(eeprom.begin(), eeprom.end(), block.ParamsLus.begin());
    return block;
  }
  // Changes the meter's EEPROM with the typed write accessors.
  void Store(const std::function<void(meter::ParameterBlock&)>& edit) {
    meter::ParameterBlock block;
    auto eeprom = sim.eeprom(kMeter);
    std::copy(eeprom.begin(), eeprom.end(), block.ParamsAEcrire.begin());
    edit(block);
    std::copy(block.ParamsAEcrire.begin(), block.ParamsAEcrire.begin() + static_cast<long>(eeprom.size()),
              eeprom.begin());
    sim.service().setEeprom(kMeter, eeprom);
  }
  // The frames sent to the meter so far, as hex texts, and those of one command.
  std::vector<std::string> Sent() const { return sim.transfers(kMeter, 'W'); }
  std::vector<std::string> Sent(const std::string& code) const {
    std::vector<std::string> found;
    for (const auto& frame : Sent()) {
      if (frame.rfind(code + " ", 0) == 0) found.push_back(frame);
    }
    return found;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& message : prompter.shown) texts.push_back(message.text);
    return texts;
  }
  void UseSilentMeter() { session.state.UsbId = static_cast<std::int32_t>(kSilent); }

  // The application exists before the first widget.
  struct Application {
    Application() { TheApplication(); }
  } application;
  DataFolder data;
  meter::testing::SimulatedDorvane sim;
  platform::fakes::ScriptedPrompter prompter;
  platform::fakes::TestClock clock;
  platform::fakes::RecordingRunner runner;
  Session session{Environment{prompter, clock, runner, sim.link, data.path()}};
  MainScreen screen{session};
};

}  // namespace app::testing
