#pragma once
// EnableCloseButton: whether a window's close box and the Close item of its
// window menu close it. The maintenance screen is left by "Exit" only.
class QWidget;

namespace app {

// Greys the close box where the window manager allows it; a window whose
// close button is disabled ignores every close request (box, menu, keys)
// that the program does not make itself.
void EnableCloseButton(QWidget* window, bool enable);
bool CloseButtonEnabled(const QWidget* window);

}  // namespace app
