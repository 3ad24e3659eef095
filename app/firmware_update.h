#pragma once
// RunFirmwareUpdate, the action of the warning window's "Update": read the
// meter, let the firmware programmer rewrite its flash, then put the
// settings back with the defaults the new firmware needs, reset the meter
// and its volume totaliser, read everything again and have the valve and
// size chosen. Whatever the programmer did, the settings go back.
class QWidget;

namespace app {

class Session;
class SecondScreen;

// Runs the update inside the button's click. Returns false when the user
// ended it at the question or the file dialog, or the file was refused; the
// meter, the screens and the pointer are then as they were.
bool RunFirmwareUpdate(Session& session, SecondScreen& userScreen, QWidget* owner);

}  // namespace app
