#pragma once
// The client side of the device service: opening an object by its Windows
// name and the control device's request. Handle I/O is in link/handle_io.h.
// Shared by ARDVINTFC and PICBOOT_M; needs nothing beyond libc.
#include <cstdint>

#include "link/device_handle.h"

namespace ardv {

// How long a client waits for the service at most, in ms: ARDV_IO_TIMEOUT_MS
// when it holds a whole number from 1 to 3600000, else 2000.
int IoTimeoutMs();

// Opens "\\.\NAME" (or plain "NAME"): a connection to the socket NAME in the
// trusted device directory. Returns a handle >= 3, or -1.
Handle OpenDeviceObject(const char* name);

// Gives `handle` a fresh connection to the device object it was opened on,
// under the same handle value, and drops the old one (with any answer still
// on its way). For a connection the link shut down after a time-out on this
// side. False, the handle left as it was, when the object is gone.
bool ReopenDeviceObject(Handle handle);

// True when nothing more can come on the handle's connection: this side shut
// it down after a time-out, or the service closed it.
bool ConnectionEnded(Handle handle);

// One control request on a handle of the control device: 4 input bytes, 4
// output bytes. False when the service refused it or did not answer in time.
bool DeviceIoControl(Handle control, std::uint32_t code, const std::uint8_t input[4], std::uint8_t output[4]);

}  // namespace ardv
