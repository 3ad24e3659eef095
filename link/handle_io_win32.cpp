// Device handle I/O on Windows: the kernel HANDLE that ARDVINTFC hands out,
// through kernel32. The driver bounds every read by its own time limit.
#include <windows.h>

#include "link/handle_io.h"

namespace ardv {

namespace {

HANDLE AsHandle(Handle device) {
  return reinterpret_cast<HANDLE>(device);
}

bool IsHandleValue(Handle device) {
  return device != kClosedHandle && device != kInvalidHandle;
}

}  // namespace

bool WriteFile(Handle device, const std::uint8_t* data, std::uint32_t length, std::uint32_t* written) {
  *written = 0;
  if (!IsHandleValue(device)) return false;
  DWORD taken = 0;
  if (!::WriteFile(AsHandle(device), data, length, &taken, nullptr)) return false;
  *written = taken;
  return taken != 0;
}

bool ReadFile(Handle device, std::uint8_t* buffer, std::uint32_t length, std::uint32_t* read) {
  *read = 0;
  if (!IsHandleValue(device)) return false;
  DWORD got = 0;
  if (::ReadFile(AsHandle(device), buffer, length, &got, nullptr)) {
    *read = got;
    return true;
  }
  // A device that went away reads as silence, as on a time-out.
  return GetLastError() != ERROR_INVALID_HANDLE;
}

bool CancelIo(Handle device) {
  return IsHandleValue(device) && ::CancelIo(AsHandle(device));
}

bool CloseHandle(Handle handle) {
  return IsHandleValue(handle) && ::CloseHandle(AsHandle(handle));
}

}  // namespace ardv
