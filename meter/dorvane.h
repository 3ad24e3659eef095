#pragma once
// The meter's command set. Every command is one command cycle on the selected
// meter (open twice, write one 9-byte frame, look up "Missing Dorvane", read
// the reply, close); after a time-out the all-zero reply is decoded like any
// other, so reads give 0. The reset alone writes 12 zero bytes and reads
// nothing.
#include <cstdint>
#include <optional>
#include <vector>

#include "meter/gestion_date.h"
#include "meter/multiusb.h"
#include "meter/session_state.h"
#include "platform/clock.h"

namespace meter {

namespace cmd {
inline constexpr int kCalibration = 0x06;
inline constexpr int kRazVolume = 0xF1;
inline constexpr int kLectureVolume = 0xF2;
inline constexpr int kLitVariable = 0xFB;
inline constexpr int kLitValeur = 0xFC;
inline constexpr int kLitEEprom = 0xFE;
inline constexpr int kEcritEEprom = 0xFF;

inline constexpr int kFrameLength = 9;
inline constexpr int kResetLength = 12;
inline constexpr int kShortReply = 2;   // byte 1 is the value
inline constexpr int kVolumeReply = 5;  // bytes 1 to 4 are a single
inline constexpr int kCalibrationReply = 3;
}  // namespace cmd

// The calibration requests (command code 6), selected by byte 1.
enum class CalibrationFunction {
  Point,          // capture point 0, 1 or 2
  WriteCaptured,  // store the points the meter captured (3)
  WriteKept,      // keep the points of the block, the manual override (4)
  Poll,           // byte 2 of the reply is 0 once a capture is finished
  Cancel,
};

struct CalibrationRequest {
  std::vector<int> frame;  // 9 bytes
  int replyLength = 0;
};

// The one builder of calibration frames. For a point: `point` 0 (low), 1
// (middle) or 2 (high); `points` its flow in output points (0..1000);
// `frequencyHz` the typed frequency of a desk calibration, or nothing to let
// the meter take the frequency it measures (sent as FF FF). Other functions
// ignore the point arguments. Throws std::invalid_argument for a point
// number other than 0, 1, 2.
CalibrationRequest CalibrationFrame(CalibrationFunction function, int point = 0, double points = 0,
                                    std::optional<double> frequencyHz = std::nullopt);

class Dorvane {
 public:
  Dorvane(Multiusb& usb, SessionState& session, platform::Clock& clock);

  // Resets the volume totaliser and stamps the reset with `moment` (local time).
  void RazVolume(const DateTime& moment);
  // The volume totaliser; 0 when its four bytes are all 0xFF.
  float LectureVolume();
  // One byte of the live-variables block.
  std::uint8_t LitVariable(int index);
  // One byte of an output value.
  std::uint8_t LitValeur(int index);
  // One byte of the parameter block; the request carries a 16-bit address.
  std::uint8_t LitEEprom(int address);
  // Writes one byte of the parameter block (addresses 0 to 255); gives reply
  // byte 1, which nobody needs.
  std::uint8_t EcritEEprom(int address, int value);
  // 12 zero bytes, no read, then a 2000 ms pause through the clock.
  void ResetDevice();

  // Sends a calibration request and gives its reply.
  std::vector<std::uint8_t> Calibration(const CalibrationRequest& request);
  // The poll of a capture: finished when the meter answered (TimeOut clear)
  // and reply byte 2 is 0.
  bool CalibrationFinished();

  SessionState& session() { return session_; }
  // The link session under the commands, with what became of the last one.
  Multiusb& usb() { return usb_; }
  platform::Clock& clock() { return clock_; }

 private:
  std::vector<std::uint8_t> Command(int code, int arg1, int arg2, int replyLength);

  Multiusb& usb_;
  SessionState& session_;
  platform::Clock& clock_;
};

// Index and value arguments outside 0..255 (an address outside 0..65535 for
// LitEEprom) are programming errors: the commands throw std::out_of_range and
// send nothing.

}  // namespace meter
