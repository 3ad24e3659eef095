#pragma once
// The hand-over from the maintenance screen's start-up to the user screen.
namespace app {

class Session;

// Builds and shows the user screen and runs its start-up: the device list
// when no meter is connected, the first read. The user screen then lives
// until the program ends.
void StartUserScreen(Session& session);

}  // namespace app
