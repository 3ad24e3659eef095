#pragma once
// What the user screen and its calibration dialog share beyond the session:
// the range mark of a typed field, and the texts of the writes that are
// refused because a value does not fit its parameter field.
#include "config/message_keys.h"

class QLabel;
class QLineEdit;

namespace app {

class Session;

// ControleValeur of the user screen: the field turns red with the reason in
// `messageLine` and its tool tip, or white with both emptied. The focus moves
// to a failing field that is visible.
bool MarkField(Session& session, QLineEdit* field, QLabel* messageLine, double Min, double Max);

// Message keys of the refused writes (looked up like every other message).
inline constexpr const char* kOffsetOutOfRange = config::keys::kOffsetOutOfRange;
inline constexpr const char* kPulseFactorOutOfRange = config::keys::kPulseFactorOutOfRange;
inline constexpr const char* kPulseWidthOutOfRange = config::keys::kPulseWidthOutOfRange;

}  // namespace app
