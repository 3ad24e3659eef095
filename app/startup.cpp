#include "app/startup.h"

#include "app/main_screen.h"
#include "app/session.h"

namespace app {

void RunStartup(Session& session, MainScreen& mainScreen, const UserScreenStart& userScreen) {
  mainScreen.Form_Load();
  // Step 15.
  mainScreen.hide();
  session.state.OnLoad = false;
  if (userScreen) {
    userScreen(session);
  } else {
    mainScreen.show();
  }
}

}  // namespace app
