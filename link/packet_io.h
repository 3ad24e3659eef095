#pragma once
// The device service's transport: one request packet out, one answer packet
// back, never waiting past a deadline. Two forms: the Unix sockets
// (packet_io.cpp) and the TCP stream (stream_socket.cpp). A connection whose answer did not come in time is
// shut down: a late answer must never be taken for the answer to a later request, and a shut connection reads
// as zero bytes, like a service that went away.
#include <cstddef>
#include <cstdint>

namespace ardv::detail {

enum class Exchange { Answered, TimedOut, Closed, Failed };

// Sends `request` and receives one packet into `answer`. *answered is the
// packet's full length, which may exceed answerSize (the rest is dropped).
// Bounded by IoTimeoutMs().
Exchange Transact(int fd, const std::uint8_t* request, std::size_t requestSize, std::uint8_t* answer,
                  std::size_t answerSize, std::size_t* answered);

// The file descriptor behind a handle, or -1 when the value cannot be one of
// ours (0, 1, 2 and -1 never are).
int DescriptorOf(std::intptr_t handle);

// Closes a connection; false when it was not open.
bool CloseDescriptor(int fd);

}  // namespace ardv::detail
