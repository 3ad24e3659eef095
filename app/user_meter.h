#pragma once
// What the user screen and its calibration dialog share beyond the session:
// the range mark of a typed field, and the texts of the writes that are
// refused because a value does not fit its parameter field.
#include "app/field_check.h"
#include "config/message_keys.h"

namespace app {

// Message keys of the refused writes (looked up like every other message).
inline constexpr const char* kOffsetOutOfRange = config::keys::kOffsetOutOfRange;
inline constexpr const char* kPulseFactorOutOfRange = config::keys::kPulseFactorOutOfRange;
inline constexpr const char* kPulseWidthOutOfRange = config::keys::kPulseWidthOutOfRange;

}  // namespace app
