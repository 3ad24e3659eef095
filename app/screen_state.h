#pragma once
// The session state as the screens hold it: what the meter layer shares
// (the selected meter, TimeOut, units, version) and what only the windows use
// to hold their handlers back and to hand each other a reading.
#include <string>

#include "meter/session_state.h"

namespace app {

struct ScreenState : meter::SessionState {
  bool OnLoad = false;            // a screen is initialising or being filled from the meter
  bool EquipementChange = false;  // re-entry guard of the valve-type lists
  std::string DateRazVolume;      // date and time of the last volume reset, as shown
};

}  // namespace app
