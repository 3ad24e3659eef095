// Faults on demand: how a device's fault changes what it does with frames,
// replies, reads and EEPROM writes. The loop asks here at each of those.
#include <stdexcept>
#include <string>

#include "sim/service_impl.h"

namespace sim {

bool Service::Impl::faultTakesFrame(SimDevice& device) {
  if (device.fault.kind == FaultKind::None) return false;
  if (!device.faultStarted && device.framesBeforeFault > 0) {
    --device.framesBeforeFault;
    return false;
  }
  if (device.faultStarted && device.fault.forFrames > 0 && device.framesInFault >= device.fault.forFrames) {
    endFrameFault(device);
    return false;
  }
  ++device.framesInFault;
  if (!device.faultStarted) {
    device.faultStarted = true;
    // From here on nothing the device answered before can be read.
    if (device.fault.kind == FaultKind::SilentAfter || device.fault.kind == FaultKind::Hang)
      device.pending.reset();
  }
  switch (device.fault.kind) {
    case FaultKind::UnplugAfter:
      endFrameFault(device);  // spent: plugged back, the device is sound
      unplugDevice(device);
      return true;
    case FaultKind::SilentAfter:
    case FaultKind::Hang:
      return true;
    default:
      return false;  // the device works; only its replies suffer
  }
}

void Service::Impl::endFrameFault(SimDevice& device) {
  // A read a hanging device held ends as a silent device's would, and at
  // once, before anything the device answers next.
  for (auto& connection : connections) {
    if (connection->closed || connection->device != &device || !connection->read || !connection->read->hung) {
      continue;
    }
    answerRead(*connection, {});
  }
  device.fault = {};
  device.faultStarted = false;
  device.framesInFault = 0;
}

bool Service::Impl::faultShows(const SimDevice& device, FaultKind kind) const {
  return device.faultStarted && device.fault.kind == kind;
}

void Service::Impl::keepStuckCells(SimDevice& device) {
  for (const auto& [address, value] : device.stuckCells) device.memory.eeprom[address] = value;
}

void Service::setFault(std::uint32_t id, const Fault& fault) {
  impl_->runInLoop([&] {
    SimDevice& device = impl_->find(id);
    switch (fault.kind) {
      case FaultKind::None:
        impl_->endFrameFault(device);
        device.stuckCells.clear();
        return;
      case FaultKind::StuckEeprom:
        if (fault.address < 0 || static_cast<std::size_t>(fault.address) >= device.memory.eeprom.size()) {
          throw std::invalid_argument("an EEPROM address from 0 to " +
                                      std::to_string(device.memory.eeprom.size() - 1) +
                                      " was expected, not " + std::to_string(fault.address));
        }
        device.stuckCells[static_cast<std::size_t>(fault.address)] =
            device.memory.eeprom[static_cast<std::size_t>(fault.address)];
        return;
      default:
        if (fault.afterFrames < 0 || fault.forFrames < 0) {
          throw std::invalid_argument("a fault's counts of frames cannot be negative");
        }
        impl_->endFrameFault(device);
        device.fault = fault;
        device.framesBeforeFault = fault.afterFrames;
        return;
    }
  });
}

void Service::stickEepromByte(std::uint32_t id, int address) {
  setFault(id, {FaultKind::StuckEeprom, 0, address});
}

void Service::clearFaults(std::uint32_t id) {
  setFault(id, {});
}

}  // namespace sim
