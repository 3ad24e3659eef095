// The device-service back end: the driver's objects are the service's objects,
// reached through its Unix sockets (Linux) or its TCP stream form (the
// Windows test build that runs under Wine against the simulator).
#include "link/ardvintfc.h"
#include "link/handle_io.h"
#include "link/object_name.h"
#include "link/service_client.h"
#include "link/service_protocol.h"

namespace {
// The control device only proves that the driver runs for an open; nothing is
// sent on it then.
struct ControlDevice {
  ardv::Handle handle = ardv::OpenDeviceObject(ARDV_CONTROL_DEVICE);
  ~ControlDevice() {
    if (handle != ardv::kInvalidHandle) ardv::CloseHandle(handle);
  }
  bool open() const { return handle != ardv::kInvalidHandle; }
};
}  // namespace

extern "C" {

int32_t ARDVINTFC_CALL USB_GetDeviceCount(void) {
  ControlDevice control;
  if (!control.open()) return 0;
  std::uint8_t input[4] = {};
  std::uint8_t output[4] = {};
  if (!ardv::DeviceIoControl(control.handle, ardv::wire::kIoctlDeviceCount, input, output)) return 0;
  return static_cast<int32_t>(ardv::wire::GetU32(output));
}

int32_t ARDVINTFC_CALL USB_GetDeviceUniqueID(int32_t position) {
  ControlDevice control;
  if (!control.open()) return -1;
  std::uint8_t buffer[4];
  ardv::wire::PutU32(buffer, static_cast<std::uint32_t>(position));
  if (!ardv::DeviceIoControl(control.handle, ardv::wire::kIoctlUniqueId, buffer, buffer)) return -1;
  return static_cast<int32_t>(ardv::wire::GetU32(buffer));
}

intptr_t ARDVINTFC_CALL USB_OpenDevice(int32_t uniqueId) {
  ControlDevice control;
  if (!control.open()) return ardv::kInvalidHandle;
  char name[ARDV_NAME_BUFFER];
  ArdvDeviceObjectName(uniqueId, name);
  return ardv::OpenDeviceObject(name);
}

intptr_t ARDVINTFC_CALL USB_OpenControlFile(void) {
  return ardv::OpenDeviceObject(ARDV_CONTROL_DEVICE);
}

int32_t ARDVINTFC_CALL USB_GetBootloaderCount(void) {
  ControlDevice control;
  if (!control.open()) return 0;
  std::uint8_t input[4] = {};
  std::uint8_t output[4] = {};
  // A service that does not know the code answers a failure: none listed.
  if (!ardv::DeviceIoControl(control.handle, ardv::wire::kIoctlBootloaderCount, input, output)) return 0;
  return static_cast<int32_t>(ardv::wire::GetU32(output));
}

int32_t ARDVINTFC_CALL USB_GetBootloaderUniqueID(int32_t position) {
  ControlDevice control;
  if (!control.open()) return -1;
  std::uint8_t buffer[4];
  ardv::wire::PutU32(buffer, static_cast<std::uint32_t>(position));
  if (!ardv::DeviceIoControl(control.handle, ardv::wire::kIoctlBootloaderUniqueId, buffer, buffer)) return -1;
  return static_cast<int32_t>(ardv::wire::GetU32(buffer));
}

}  // extern "C"
