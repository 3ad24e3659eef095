#include "sim/version_model.h"

#include "sim/meter_commands.h"

namespace sim {

Outcome VersionModel::onFrame(const Bytes& frame, ConnectionId) {
  const auto length = cmd::replyLength(frame);
  if (!length) return {};
  if (frame[0] == cmd::kVersion) return {cmd::versionReply(spec_)};
  Bytes reply(*length, 0);
  reply[0] = frame[0];
  return {reply};
}

}  // namespace sim
