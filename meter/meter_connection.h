#pragma once
// A program's connection to the meter it works on: the link session and frame
// exchange over the link library, the meter's command set, the parameter
// block and the checked operations over them, built in that order and living
// together. dorvane, dorvane-cli and the device tests build it alike; a
// program that works on several meters at once keeps one per meter.
#include "meter/dorvane.h"
#include "meter/link_library.h"
#include "meter/message_lookup.h"
#include "meter/meter_operations.h"
#include "meter/multiusb.h"
#include "meter/parameter_block.h"
#include "meter/session_state.h"
#include "platform/clock.h"
#include "platform/prompter.h"

namespace meter {

class MeterConnection {
 public:
  // `state` (the selected meter, TimeOut) and the interfaces stay the
  // caller's and must outlive the connection; `prompter` shows the link's
  // time-out message, looked up through `lookup`.
  MeterConnection(SessionState& state, platform::Prompter& prompter, MessageLookup lookup, LinkLibrary& link,
                  platform::Clock& clock)
      : usb_(state, prompter, std::move(lookup), link), dorvane_(usb_, state, clock) {}
  MeterConnection(const MeterConnection&) = delete;
  MeterConnection& operator=(const MeterConnection&) = delete;

  Multiusb& usb() { return usb_; }
  Dorvane& dorvane() { return dorvane_; }
  // ParamsLus, ParamsAEcrire and VariablesLues of this meter.
  ParameterBlock& block() { return block_; }
  const ParameterBlock& block() const { return block_; }
  // Every change and read that reports what happened goes through these.
  MeterOperations& operations() { return operations_; }

 private:
  Multiusb usb_;
  Dorvane dorvane_;
  ParameterBlock block_;
  MeterOperations operations_{dorvane_, block_};
};

}  // namespace meter
