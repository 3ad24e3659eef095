#pragma once
// What the user screen and its calibration dialog share beyond the session:
// the range mark of a typed field, and the texts of the writes that are
// refused because a value does not fit its parameter field.
class QLabel;
class QLineEdit;

namespace app {

class Session;

// ControleValeur of the user screen: the field turns red with the reason in
// `messageLine` and its tool tip, or white with both emptied. The focus moves
// to a failing field that is visible.
bool MarkField(Session& session, QLineEdit* field, QLabel* messageLine, double Min, double Max);

// Message keys of the refused writes (looked up like every other message).
inline constexpr const char* kOffsetOutOfRange =
    "The flows at 4 mA and 20 mA give an output offset outside -32768 to 65535, nothing was written";
inline constexpr const char* kPulseFactorOutOfRange =
    "The pulse weight gives a pulse-output factor too large for the meter, nothing was written";
inline constexpr const char* kPulseWidthOutOfRange =
    "The pulse width must lie between -32768 and 65535, nothing was written";

}  // namespace app
