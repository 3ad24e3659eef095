#pragma once
// The firmware of a Halyx device that is simulated no further than its
// identity: it answers the version request and nothing else, as a device of
// another product stays silent to the meter's commands.
#include "sim/model.h"

namespace sim {

class VersionModel : public Model {
 public:
  explicit VersionModel(const DeviceSpec& spec) : spec_(spec) {}
  Outcome onFrame(const Bytes& frame, ConnectionId from) override;

 private:
  const DeviceSpec& spec_;
};

}  // namespace sim
