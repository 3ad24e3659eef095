/* The driver's object names, formatted the same way by every back end. */
#ifndef ARDV_OBJECT_NAME_H
#define ARDV_OBJECT_NAME_H

#include <stdint.h>

#define ARDV_CONTROL_DEVICE "\\\\.\\ARDVUSBCTRL"
#define ARDV_NAME_BUFFER 256

/* Writes "\\.\ARDV_DEV_%08X" of the id into `out` (ARDV_NAME_BUFFER bytes):
 * 8 upper-case hex digits, the id taken as unsigned. By hand, so that the
 * Windows library needs no formatting routine of a runtime. */
static inline void ArdvDeviceObjectName(int32_t uniqueId, char* out) {
  static const char prefix[] = "\\\\.\\ARDV_DEV_";
  static const char hex[] = "0123456789ABCDEF";
  uint32_t id = (uint32_t)uniqueId;
  int at = 0;
  for (; prefix[at]; ++at) out[at] = prefix[at];
  for (int shift = 28; shift >= 0; shift -= 4) out[at++] = hex[(id >> shift) & 0xF];
  out[at] = '\0';
}

#endif
