#pragma once
// The folder that holds the device sockets. A client trusts only a folder
// that the user owns and nobody else may write to, so that another local user
// cannot pose as the device service; the service holds itself to the same test.
#include <filesystem>

namespace sim {

// $ARDV_DEVICE_DIR, else $XDG_RUNTIME_DIR/ardv, else /tmp/ardv-<uid>.
std::filesystem::path defaultDeviceDirectory();

// Creates the folder with mode 0700 when it is missing (its parent must
// exist), then checks it. Throws std::runtime_error saying what is wrong.
void prepareDeviceDirectory(const std::filesystem::path& directory);

}  // namespace sim
