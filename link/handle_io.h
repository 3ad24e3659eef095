#pragma once
// Synchronous I/O on a device handle, with the meaning the kernel driver gives
// these calls: a write delivers one frame, a read returns the pending reply or
// 0 bytes on time-out. On POSIX every wait is bounded by ARDV_IO_TIMEOUT_MS
// (default 2000 ms), so a hung device service cannot hang the program.
#include <cstdint>

#include "link/device_handle.h"

namespace ardv {

// Writes `length` bytes as one frame. False when the device took nothing.
bool WriteFile(Handle device, const std::uint8_t* data, std::uint32_t length, std::uint32_t* written);
// Reads up to `length` bytes. True with *read = 0 on time-out or a lost
// connection; false on a handle that is not open.
bool ReadFile(Handle device, std::uint8_t* buffer, std::uint32_t length, std::uint32_t* read);
// Calls are synchronous, so no I/O of the calling thread is ever outstanding:
// true on an open handle, false otherwise.
bool CancelIo(Handle device);
// Closes the handle. False (and no effect) on 0, -1 or a handle not open.
bool CloseHandle(Handle handle);

}  // namespace ardv
