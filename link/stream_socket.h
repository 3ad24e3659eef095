#pragma once
// The few socket calls of the stream form's client, the same on POSIX and on
// Windows (Winsock): a bounded connect to a loopback port, and the wait of a
// transfer. C-style, so that the libraries built from it need no C++ runtime.
#include <cstdint>

namespace ardv::detail {

// Milliseconds of a monotonic clock.
long long NowMs();

// A connected, non-blocking TCP socket to 127.x.x.x:port (address in host
// order), as an int >= 3; -1 when refused or not connected before the
// deadline.
int ConnectLoopback(std::uint32_t address, std::uint16_t port, long long deadlineMs);

}  // namespace ardv::detail
