#pragma once
// Faults a simulated device can be told to show, so that tests and people can
// see what the service tool does when a meter misbehaves.
//
// What counts as a frame: every 'W' packet with at least one byte written to
// one of the device's sockets (its firmware's or its bootloader's) that the
// device takes, whatever connection it comes on. Control requests, reads and
// refused writes do not count. The count starts when the fault is set and goes
// on across restarts into and out of the bootloader.
//
// A frame fault lets `afterFrames` frames through as usual; it starts with the
// next frame and lasts for `forFrames` frames (0: until it is cleared); the
// frame after those finds the device sound again. Once started, the frames it takes reach neither the
// firmware nor the bootloader (the memories stay as they were), except for Garbled and Short, where the
// device works and only its replies suffer.
#include <cstdint>
#include <string>

namespace sim {

enum class FaultKind {
  None,  // no fault: clears every fault of the device, stuck cells included
  // Answers `afterFrames` more frames, then takes frames and never answers:
  // a read waits out the service's time limit and gets zero bytes.
  SilentAfter,
  // After `afterFrames` more frames the device is unplugged as the next frame
  // comes (that write is not answered): its socket is gone, its connections
  // end. The fault is spent then; plugging the device back brings it back
  // sound.
  UnplugAfter,
  // After `afterFrames` frames, every reply has each of its bytes XORed with
  // 0x5A.
  Garbled,
  // After `afterFrames` frames, every reply is cut to fewer bytes than the
  // read asks for: its first byte, or none when the read asks for one byte.
  Short,
  // After `afterFrames` frames, the device takes frames, never answers a read
  // (not even with zero bytes) and never closes the connection: only the
  // client's own time limit (ARDV_IO_TIMEOUT_MS) ends its wait.
  Hang,
  // The EEPROM byte at `address` (0 to 255) ignores writes, as a worn cell
  // does: whatever the firmware or the bootloader writes there, it keeps the
  // value it held when the fault was set, and the write is acknowledged as
  // usual. Stuck cells add up and stay alongside any one frame fault.
  StuckEeprom,
};

struct Fault {
  FaultKind kind = FaultKind::None;
  int afterFrames = 0;
  int address = -1;   // StuckEeprom only
  int forFrames = 0;  // frames the fault lasts; 0: until cleared
};

// The names of the command line and the console: none, silent-after,
// unplug-after, garbled, short, hang, stuck-eeprom.
const char* faultKindName(FaultKind kind);
// Throws std::invalid_argument for an unknown name.
FaultKind parseFaultKind(const std::string& name);

}  // namespace sim
