#pragma once
// The program's start-up: the maintenance screen is built first and prepared
// (steps 1 to 14), then hidden, and the user screen takes over (steps 16
// onwards). Until the user screen exists, the maintenance screen stays shown.
#include <functional>

namespace app {

class MainScreen;
class Session;

// Shows the user screen and runs its own start-up; it sets
// Session::userScreen and Session::handBackToUserScreen.
using UserScreenStart = std::function<void(Session&)>;

// Steps 1 to 15. With no `userScreen`, step 15 shows the maintenance screen
// instead of hiding it, opens the device list over it and reads the meter
// picked there.
void RunStartup(Session& session, MainScreen& mainScreen, const UserScreenStart& userScreen);

}  // namespace app
