/*
 * Answers frames that start with cmd::kVersion from spec_; others, empty ones included, get an
 * empty Outcome.
 */
#include "sim/version_model.h"

#include "sim/meter_commands.h"

namespace sim {

Outcome VersionModel::onFrame(const Bytes& frame, ConnectionId) {
  if (!frame.empty() && frame[0] == cmd::kVersion) return {cmd::versionReply(spec_)};
  return {};
}

}  // namespace sim
