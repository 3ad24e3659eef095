#pragma once
// The handle type that the link library hands out and the frame exchange
// writes and reads on. On Windows it is a kernel HANDLE; on POSIX a connection
// to the device service. A real handle is never 0 (the frame exchange uses 0
// for "closed") and never -1 (the failure value).
#include <cstdint>

namespace ardv {

using Handle = std::intptr_t;

inline constexpr Handle kInvalidHandle = -1;
inline constexpr Handle kClosedHandle = 0;

}  // namespace ardv
