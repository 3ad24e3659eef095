/* The Windows back end: the maker's kernel driver, through kernel32 only. */
#include <windows.h>

#include "link/ardvintfc.h"
#include "link/object_name.h"

#define IOCTL_ARDV_DEVICE_COUNT 0x220000
#define IOCTL_ARDV_UNIQUE_ID 0x220004

/* Read and write access, share mode 0, no security attributes, open existing,
 * no flags (synchronous I/O), no template: the driver's own terms. */
static HANDLE OpenObject(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
}

int32_t __stdcall USB_GetDeviceCount(void) {
  HANDLE control = OpenObject(ARDV_CONTROL_DEVICE);
  if (control == INVALID_HANDLE_VALUE) return 0;
  int32_t input = 0;
  int32_t count = 0;
  DWORD returned = 0;
  BOOL ok = DeviceIoControl(control, IOCTL_ARDV_DEVICE_COUNT, &input, sizeof input, &count, sizeof count,
                            &returned, NULL);
  CloseHandle(control);
  return ok ? count : 0;
}

int32_t __stdcall USB_GetDeviceUniqueID(int32_t position) {
  HANDLE control = OpenObject(ARDV_CONTROL_DEVICE);
  if (control == INVALID_HANDLE_VALUE) return -1;
  int32_t buffer = position; /* the driver writes the id over the position */
  DWORD returned = 0;
  BOOL ok = DeviceIoControl(control, IOCTL_ARDV_UNIQUE_ID, &buffer, sizeof buffer, &buffer, sizeof buffer,
                            &returned, NULL);
  CloseHandle(control);
  return ok ? buffer : -1;
}

intptr_t __stdcall USB_OpenDevice(int32_t uniqueId) {
  HANDLE control = OpenObject(ARDV_CONTROL_DEVICE);
  if (control == INVALID_HANDLE_VALUE) return (intptr_t)INVALID_HANDLE_VALUE;
  char name[ARDV_NAME_BUFFER];
  ArdvDeviceObjectName(uniqueId, name);
  HANDLE device = OpenObject(name);
  CloseHandle(control);
  return (intptr_t)device;
}

intptr_t __stdcall USB_OpenControlFile(void) { return (intptr_t)OpenObject(ARDV_CONTROL_DEVICE); }

/* The maker's driver has no request that lists devices in their bootloader:
 * there a device in its bootloader is no longer the driver's. */
int32_t __stdcall USB_GetBootloaderCount(void) { return 0; }

int32_t __stdcall USB_GetBootloaderUniqueID(int32_t position) {
  (void)position;
  return -1;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
