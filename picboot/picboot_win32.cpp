// The Windows back end: the maker's kernel driver, through kernel32 only. A
// handle is the kernel HANDLE of the device object, which always fits 32 bits
// (also on 64-bit Windows); a bootloader packet is one WriteFile and its answer
// one ReadFile, which the driver completes with 0 bytes when the device says
// nothing within its own time limit.
#include <windows.h>

#include "picboot/packet_exchange.h"
#include "picboot/picboot.h"

namespace {

// The driver's object names: the unique id as 8 upper-case hex digits.
constexpr char kFirmwareObject[] = "\\\\.\\ARDV_DEV_";
constexpr char kBootloaderObject[] = "\\\\.\\ARDV_BOOT_";
constexpr int kNameBuffer = 64;

void ObjectName(const char* prefix, int32_t deviceId, char* out) {
  static const char hex[] = "0123456789ABCDEF";
  const auto id = static_cast<uint32_t>(deviceId);
  int at = 0;
  for (; prefix[at]; ++at) out[at] = prefix[at];
  for (int shift = 28; shift >= 0; shift -= 4) out[at++] = hex[(id >> shift) & 0xF];
  out[at] = '\0';
}

HANDLE AsHandle(int32_t handle) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

int16_t Result(int value) {
  return static_cast<int16_t>(value);
}

// A failed transfer on a handle the system does not know is the caller's
// mistake; any other failure is the device's.
int FailureOf(int deviceFailure) {
  return GetLastError() == ERROR_INVALID_HANDLE ? PICBOOT_E_HANDLE : deviceFailure;
}

// The port's context is the caller's handle; one below 1 was never opened.
int32_t HandleOf(void* context) {
  return *static_cast<int32_t*>(context);
}

int SendFrame(void* context, const uint8_t* data, uint32_t length) {
  if (HandleOf(context) < 1) return PICBOOT_E_HANDLE;
  DWORD written = 0;
  if (!::WriteFile(AsHandle(HandleOf(context)), data, length, &written, nullptr))
    return FailureOf(PICBOOT_E_SEND);
  return written == 0 ? PICBOOT_E_SEND : 1;
}

int ReceiveFrame(void* context, uint8_t* buffer, uint32_t limit) {
  DWORD got = 0;
  if (!::ReadFile(AsHandle(HandleOf(context)), buffer, limit, &got, nullptr)) return FailureOf(0);
  return static_cast<int>(got);
}

}  // namespace

extern "C" {

int32_t __stdcall OpenPIC(int32_t deviceId, int32_t /*reserved*/, int32_t side) {
  const char* prefix = nullptr;
  if (side == PICBOOT_OPEN_FIRMWARE) prefix = kFirmwareObject;
  if (side == PICBOOT_OPEN_BOOTLOADER) prefix = kBootloaderObject;
  if (prefix == nullptr) return PICBOOT_E_ARGUMENT;
  char name[kNameBuffer];
  ObjectName(prefix, deviceId, name);
  // Read and write access, share mode 0, open existing, synchronous I/O: the
  // driver's own terms, as the link library opens it.
  HANDLE device = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return PICBOOT_E_NO_DEVICE;
  const auto value = reinterpret_cast<intptr_t>(device);
  if (value < 1 || value > INT32_MAX) {
    CloseHandle(device);
    return PICBOOT_E_NO_DEVICE;
  }
  return static_cast<int32_t>(value);
}

int16_t __stdcall ClosePIC(int32_t handle) {
  return handle >= 1 && CloseHandle(AsHandle(handle)) ? 1 : PICBOOT_E_HANDLE;
}

int16_t __stdcall SendRawData(int32_t handle, const uint8_t* data, int32_t length) {
  if (data == nullptr || length < 1 || length > picboot::kMaxFrame) return PICBOOT_E_ARGUMENT;
  if (handle < 1) return PICBOOT_E_HANDLE;
  DWORD written = 0;
  if (!::WriteFile(AsHandle(handle), data, static_cast<DWORD>(length), &written, nullptr))
    return Result(FailureOf(PICBOOT_E_SEND));
  return written == 0 ? PICBOOT_E_SEND : Result(static_cast<int>(written));
}

int16_t __stdcall ReadRawData(int32_t handle, uint8_t* buffer, uint8_t* gone) {
  if (gone != nullptr) *gone = 0;
  if (buffer == nullptr) return PICBOOT_E_ARGUMENT;
  if (handle < 1) return PICBOOT_E_HANDLE;
  DWORD got = 0;
  if (::ReadFile(AsHandle(handle), buffer, PICBOOT_RAW_BUFFER, &got, nullptr))
    return Result(static_cast<int>(got));
  if (GetLastError() == ERROR_INVALID_HANDLE) return PICBOOT_E_HANDLE;
  // Any other failure of a read on an open handle: the device went away
  // (unplugged, or restarted into its bootloader).
  if (gone != nullptr) *gone = 1;
  return 0;
}

int16_t __stdcall SendGetPacket(int32_t handle, uint8_t* packet, int32_t sendLength, int32_t receiveLimit,
                                int32_t retries) {
  const picboot::Port port{&handle, SendFrame, ReceiveFrame};
  return Result(picboot::ExchangePacket(port, packet, sendLength, receiveLimit, retries));
}

int16_t __stdcall ReadPIC(int32_t handle, const BootRecord* record, uint8_t* data) {
  const picboot::Port port{&handle, SendFrame, ReceiveFrame};
  return Result(picboot::ReadRecord(port, record, data));
}

int16_t __stdcall WritePIC(int32_t handle, const BootRecord* record, const uint8_t* data) {
  const picboot::Port port{&handle, SendFrame, ReceiveFrame};
  return Result(picboot::WriteRecord(port, record, data));
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}

}  // extern "C"
