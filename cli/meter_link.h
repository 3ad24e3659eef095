#pragma once
// The program's side of the link for one run: session, frame exchange,
// command set and parameter block, and the choice of the meter that --id
// names (or the one Dorvane that answers). The meter layer's message boxes
// become the one error line of the command, so its prompter only keeps them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/environment.h"
#include "cli/outcome.h"
#include "meter/device_scan.h"
#include "meter/dorvane.h"
#include "meter/message_lookup.h"
#include "meter/meter_connection.h"
#include "meter/meter_operations.h"
#include "meter/multiusb.h"
#include "meter/parameter_block.h"
#include "meter/session_state.h"
#include "meter/version.h"
#include "platform/meter_lock.h"
#include "platform/prompter.h"

namespace cli {

// Keeps what the meter layer would have shown, and shows nothing.
class KeptMessages : public platform::Prompter {
 public:
  platform::Answer show(const platform::Message& message) override {
    shown.push_back(message.text);
    return platform::Answer::Ok;
  }
  std::optional<std::string> openFile(const platform::FileDialog&) override { return std::nullopt; }
  std::optional<std::string> saveFile(const platform::FileDialog&) override { return std::nullopt; }

  std::vector<std::string> shown;
};

class MeterLink {
 public:
  MeterLink(Environment& environment, meter::MessageLookup lookup);

  // Every device that answers, in the driver's order.
  meter::DeviceList Scan();

  // Chooses the meter: `id` when it answers and is a Dorvane, else the one
  // Dorvane that answers, and takes its lock for the rest of the run.
  // NoSuchMeter or SeveralMeters otherwise; InUse, before anything is sent
  // to it, when another program holds the meter.
  Outcome Select(std::optional<std::uint32_t> id);
  // Takes meter `id`'s lock for the rest of the run, before anything is sent
  // to it; InUse, naming the holder, when another program has it.
  Outcome Own(std::uint32_t id);
  // Chooses a meter left in its boot loader, to be programmed: nothing is
  // connected, only its id kept for the programmer and the records. InUse
  // when another program holds it (fwloader started by hand).
  Outcome ChooseInBootloader(const meter::DeviceLine& line);
  // The chosen meter's line in the device list.
  const meter::DeviceLine& selected() const { return selected_; }
  std::uint32_t selectedId() const { return static_cast<std::uint32_t>(selected_.uniqueId); }

  // The block, read through the operation layer; MeterStopped when a reply
  // was lost.
  Outcome ReadBlock();

  meter::Dorvane& dorvane() { return connection_.dorvane(); }
  meter::ParameterBlock& block() { return connection_.block(); }
  meter::MeterOperations& operations() { return connection_.operations(); }
  meter::SessionState& session() { return session_; }
  const meter::MessageLookup& lookup() const { return lookup_; }

 private:
  Environment& environment_;
  meter::MessageLookup lookup_;
  meter::SessionState session_;
  KeptMessages messages_;
  meter::MeterConnection connection_;
  meter::DeviceLine selected_;
  // The chosen meter's lock, held until the run ends; a fwloader started
  // meanwhile runs under it.
  platform::MeterLock lock_;
};

}  // namespace cli
