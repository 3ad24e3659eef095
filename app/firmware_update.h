#pragma once
// RunFirmwareUpdate, the action of the warning window's "Update": read the
// meter and back its block up, let the firmware programmer rewrite its flash,
// then put the settings back with the defaults the new firmware needs, reset
// the meter and its volume totaliser, read everything again, compare the
// meter with the backup (offering to restore what the update lost) and have
// the valve and size chosen. A programmer that did not finish stops the
// update before anything is written: the meter may then sit in its boot
// loader, and the message says how to bring it back.
class QWidget;

namespace app {

class Session;
class SecondScreen;

// Runs the update inside the button's click. Returns false when the user
// ended it at the question or the file dialog, or the file was refused; the
// meter, the screens and the pointer are then as they were.
bool RunFirmwareUpdate(Session& session, SecondScreen& userScreen, QWidget* owner);

}  // namespace app
