#pragma once
// Where the device service keeps its sockets, and whether that place can be
// trusted. Only a directory owned by the current user and not writable by
// group or others is used, so that another local user cannot pose as the
// driver. C-style on purpose: the link library needs nothing beyond libc.
#include <cstddef>

namespace ardv {

// The device directory, the first that applies: $ARDV_DEVICE_DIR,
// $XDG_RUNTIME_DIR/ardv, /tmp/ardv-<uid>. False when the path does not fit.
bool DeviceDirPath(char* out, std::size_t size);

// True when `path` is a directory owned by the current user with no write
// permission for group or others.
bool IsTrustedDir(const char* path);

// "<dir>/<name>" for an object name ("ARDVUSBCTRL", "ARDV_DEV_00001A2B"), or
// false when the directory is untrusted, the name is not a plain object name
// (letters, digits, '_') or the path does not fit a socket address.
bool ObjectSocketPath(const char* name, char* out, std::size_t size);

}  // namespace ardv
