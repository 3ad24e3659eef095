#pragma once
// The session state that every meter command and every program shares: which
// meter is selected, whether the link has timed out, the units, the table
// comment and the firmware version of the last reading. One instance lives
// for the whole run; the screens add their own flags (app/screen_state.h).
#include <cstdint>
#include <string>

namespace meter {

struct SessionState {
  bool TimeOut = false;                // sticky: set by an empty reply, cleared by the device list
  std::int32_t UsbId = 0;              // unique id of the selected meter
  bool connected = false;              // a meter was picked in the device list
  std::uint8_t Code_Unite = 0;         // meter flow unit code
  std::int16_t Code_Unite_Second = 0;  // customer (display) flow unit code
  std::string CommentaireTable;        // comment of the selected valve table row
  double VersionNumerique = 0;         // firmware version of the meter, as a number
};

}  // namespace meter
