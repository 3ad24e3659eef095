/* ARDVINTFC: finds the maker's devices and opens one of them by its unique id,
 * and lists the devices left in their bootloader. Functions with C linkage; stdcall on Windows, where the
 * library exports them under their decorated names (_USB_GetDeviceCount@0, ...). The library keeps no state
 * between calls: each call opens the control device, does its work and closes it again. */
#ifndef ARDVINTFC_H
#define ARDVINTFC_H

#include <stdint.h>

#ifdef _WIN32
#define ARDVINTFC_CALL __stdcall
#define ARDVINTFC_API
#else
#define ARDVINTFC_CALL
#define ARDVINTFC_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The number of attached devices running their own firmware; 0 without a driver. */
ARDVINTFC_API int32_t ARDVINTFC_CALL USB_GetDeviceCount(void);
/* The unique id of the device at `position` (0-based); -1 on failure. */
ARDVINTFC_API int32_t ARDVINTFC_CALL USB_GetDeviceUniqueID(int32_t position);
/* A new handle on the device `uniqueId`, owned by the caller; -1 on failure. */
ARDVINTFC_API intptr_t ARDVINTFC_CALL USB_OpenDevice(int32_t uniqueId);
/* A new handle on the control device, owned by the caller; -1 on failure. */
ARDVINTFC_API intptr_t ARDVINTFC_CALL USB_OpenControlFile(void);

/* Devices left in their USB bootloader (an update cut short, an erased
 * flash), which USB_GetDeviceCount does not count: their number, 0 when the
 * driver cannot list them; and the unique id at `position`, -1 on failure. */
ARDVINTFC_API int32_t ARDVINTFC_CALL USB_GetBootloaderCount(void);
ARDVINTFC_API int32_t ARDVINTFC_CALL USB_GetBootloaderUniqueID(int32_t position);

#ifdef __cplusplus
}
#endif

#endif
