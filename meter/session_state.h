#pragma once
// The session state that every window and every meter command shares: which
// meter is selected, whether the link has timed out, and the values that the
// screens hand each other. One instance lives for the whole run.
#include <cstdint>
#include <string>

namespace meter {

struct SessionState {
  bool TimeOut = false;                // sticky: set by an empty reply, cleared by the device list
  std::int32_t UsbId = 0;              // unique id of the selected meter
  bool connected = false;              // a meter was picked in the device list
  bool OnLoad = false;                 // a screen is initialising or being filled from the meter
  std::uint8_t Code_Unite = 0;         // meter flow unit code
  std::int16_t Code_Unite_Second = 0;  // customer (display) flow unit code
  std::string CommentaireTable;        // comment of the selected valve table row
  std::string DateRazVolume;           // date and time of the last volume reset, as shown
  bool EquipementChange = false;       // re-entry guard of the valve-type lists
  double VersionNumerique = 0;         // firmware version of the meter, as a number
};

}  // namespace meter
