/* A link library that lacks three of its four entry points. */
#include <stdint.h>

__attribute__((visibility("default"))) int32_t USB_GetDeviceCount(void) { return 42; }
