/*
 * Turns each meter operation into a request frame and decodes the reply bytes. Most commands go
 * through Command, which fills the code and two arguments; the volume reset and the calibration
 * requests build their own frames, and the reset of the device bypasses the exchange because it
 * reads nothing. Arguments are checked before anything is sent, so a bad one throws and leaves the
 * meter untouched.
 */
#include "meter/dorvane.h"

#include <bit>
#include <chrono>
#include <stdexcept>
#include <string>

#include "config/message_keys.h"
#include "meter/byte_split.h"

namespace meter {

namespace {

constexpr int kCalibrationPointCount = 3;
constexpr int kNoFrequency = 0xFF;
constexpr std::chrono::milliseconds kResetPause{2000};

void CheckByte(int value, const char* what) {
  if (value < 0 || value > 255)
    throw std::out_of_range(std::string(what) + " " + std::to_string(value) + " is not a byte");
}

int FunctionCode(CalibrationFunction function, int point) {
  switch (function) {
    case CalibrationFunction::Point:
      return point;
    case CalibrationFunction::WriteCaptured:
      return 3;
    case CalibrationFunction::WriteKept:
      return 4;
    case CalibrationFunction::Poll:
      return 0xFE;
    case CalibrationFunction::Cancel:
      return 0xFF;
  }
  return 0;
}

}  // namespace

CalibrationRequest CalibrationFrame(CalibrationFunction function, int point, double points,
                                    std::optional<double> frequencyHz) {
  CalibrationRequest request;
  request.frame.assign(cmd::kFrameLength, 0);
  request.frame[0] = cmd::kCalibration;
  if (function != CalibrationFunction::Point) {
    request.frame[1] = FunctionCode(function, 0);
    // Three bytes are asked for because the poll reads its answer from byte 2, which the short
    // reply of a captured point does not have.
    request.replyLength = cmd::kCalibrationReply;
    return request;
  }
  if (point < 0 || point >= kCalibrationPointCount)
    throw std::invalid_argument("calibration point " + std::to_string(point) + " is not 0, 1 or 2");
  request.frame[1] = point;
  // Low byte first: 1000 output points are 0x03E8 and go out as E8 03.
  request.frame[2] = LSB(points);
  request.frame[3] = MSB(points);
  // The test is whether a frequency was given, not its value: a typed 0 is sent as 00 00, while
  // none is sent as FF FF. 60 Hz goes out as 3C 00.
  request.frame[4] = frequencyHz ? LSB(*frequencyHz) : kNoFrequency;
  request.frame[5] = frequencyHz ? MSB(*frequencyHz) : kNoFrequency;
  request.replyLength = cmd::kShortReply;
  return request;
}

Dorvane::Dorvane(Multiusb& usb, SessionState& session, platform::Clock& clock)
    : usb_(usb), session_(session), clock_(clock) {}

std::vector<std::uint8_t> Dorvane::Command(int code, int arg1, int arg2, int replyLength) {
  std::vector<int> frame(cmd::kFrameLength, 0);
  frame[0] = code;
  frame[1] = arg1;
  frame[2] = arg2;
  return usb_.Exchange(frame, replyLength, config::keys::kMissingDorvane);
}

void Dorvane::RazVolume(const DateTime& moment) {
  const auto stamp = OctetsDepuisLong(SecondesDepuis1970(moment));
  std::vector<int> frame(cmd::kFrameLength, 0);
  frame[0] = cmd::kRazVolume;
  // The stamp starts at byte 5 and bytes 1 to 4 stay 0. Only places 5 to 8 are left in the 9-byte
  // frame, so a stamp longer than four bytes would write past its end.
  for (std::size_t i = 0; i < stamp.size(); ++i) frame[5 + i] = stamp[i];
  usb_.Exchange(frame, cmd::kShortReply, config::keys::kMissingDorvane);
}

float Dorvane::LectureVolume() {
  const auto reply = Command(cmd::kLectureVolume, 0, 0, cmd::kVolumeReply);
  // Four 0xFF bytes would decode to a NaN, which would spread through any sum made with the
  // volume.
  if (reply[1] == 0xFF && reply[2] == 0xFF && reply[3] == 0xFF && reply[4] == 0xFF) return 0;
  // The single arrives low byte first: 00 00 80 3F gives 0x3F800000, which is 1.0. Byte 0 is no
  // part of the value.
  const std::uint32_t bits =
      static_cast<std::uint32_t>(reply[1]) | static_cast<std::uint32_t>(reply[2]) << 8 |
      static_cast<std::uint32_t>(reply[3]) << 16 | static_cast<std::uint32_t>(reply[4]) << 24;
  return std::bit_cast<float>(bits);
}

std::uint8_t Dorvane::LitVariable(int index) {
  CheckByte(index, "live-variable index");
  return Command(cmd::kLitVariable, index, 0, cmd::kShortReply)[1];
}

std::uint8_t Dorvane::LitValeur(int index) {
  CheckByte(index, "output-value index");
  return Command(cmd::kLitValeur, index, 0, cmd::kShortReply)[1];
}

std::uint8_t Dorvane::LitEEprom(int address) {
  if (address < 0 || address > 0xFFFF)
    throw std::out_of_range("EEPROM address " + std::to_string(address) + " does not fit 16 bits");
  // The address is split low byte first, so 0x1234 is sent as 34 12.
  return Command(cmd::kLitEEprom, LSB(address), MSB(address), cmd::kShortReply)[1];
}

std::uint8_t Dorvane::EcritEEprom(int address, int value) {
  // The address has one byte here, because the place that holds its high byte in a read carries
  // the value.
  CheckByte(address, "EEPROM address");
  CheckByte(value, "EEPROM value");
  return Command(cmd::kEcritEEprom, address, value, cmd::kShortReply)[1];
}

void Dorvane::ResetDevice() {
  usb_.SendOnly(std::vector<int>(cmd::kResetLength, 0), cmd::kResetLength);
  // The caller is held until the pause ends, so a command that follows does not reach the meter
  // during its restart.
  clock_.pause(kResetPause);
}

std::vector<std::uint8_t> Dorvane::Calibration(const CalibrationRequest& request) {
  return usb_.Exchange(request.frame, request.replyLength, config::keys::kMissingDorvane);
}

bool Dorvane::CalibrationFinished() {
  const auto reply = Calibration(CalibrationFrame(CalibrationFunction::Poll));
  // The all-zero reply of a time-out also has 0 in byte 2, so without the TimeOut test a silent
  // meter would count as finished.
  return !session_.TimeOut && reply[2] == 0;
}

}  // namespace meter
