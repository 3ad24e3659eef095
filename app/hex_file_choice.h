#pragma once
// The firmware file a person picks for the programmer, for the update and for
// a meter left in its boot loader alike.
#include <optional>
#include <string>

namespace app {

class Session;

// The open dialog for a HEX file; nothing when it was cancelled, or when the
// path cannot reach the programmer whole (it splits its options at ";"), which
// is said with a message first.
std::optional<std::string> ChooseHexFile(Session& session);

}  // namespace app
