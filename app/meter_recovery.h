#pragma once
// Bringing back a meter left in its boot loader (an update cut short): the
// firmware programmer programs a chosen file into it, as the update starts
// it; once it runs again, its newest backup can be restored, verified.
#include <cstdint>

class QWidget;

namespace app {

class Session;

// Runs the recovery of the meter `uniqueId` from its line in the device list.
// True when the meter runs its firmware again (it is then the selected
// meter); false when the user stopped or the programmer did not complete.
bool RecoverMeter(Session& session, std::int32_t uniqueId);

}  // namespace app
