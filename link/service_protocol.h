#pragma once
// The wire protocol of the device service (Unix-domain SOCK_SEQPACKET sockets,
// one message per packet, integers little-endian; or the same packets over a
// TCP stream), shared by its clients and its servers. Changing it means
// changing every client and every service.
#include <cstddef>
#include <cstdint>

namespace ardv::wire {

// Socket names in the device directory, after the Windows device names.
inline constexpr const char* kControlName = "ARDVUSBCTRL";
inline constexpr const char* kDevicePrefix = "ARDV_DEV_";  // + unique id, %08X
inline constexpr const char* kBootPrefix = "ARDV_BOOT_";   // + unique id, %08X

// Control device: request u32 code | 4 input bytes; answer u32 status | 4 output bytes.
inline constexpr std::uint32_t kIoctlDeviceCount = 0x220000;
inline constexpr std::uint32_t kIoctlUniqueId = 0x220004;
// Devices running their USB bootloader, which the two codes above leave out.
// Not every service knows them: a non-zero status means none.
inline constexpr std::uint32_t kIoctlBootloaderCount = 0x220008;
inline constexpr std::uint32_t kIoctlBootloaderUniqueId = 0x22000C;
inline constexpr std::size_t kControlMessageSize = 8;

// Device objects: 'W' frame -> 'w' u32 taken; 'R' u32 n -> 'r' up to n bytes.
inline constexpr std::uint8_t kWrite = 'W';
inline constexpr std::uint8_t kWriteAnswer = 'w';
inline constexpr std::uint8_t kRead = 'R';
inline constexpr std::uint8_t kReadAnswer = 'r';

// The stream form (TCP on a loopback address): every packet behind a u32
// length. A connection's first packet is 'O' | token | 0 | object name,
// answered 'o' | u32 status (0: opened; else the connection ends).
inline constexpr std::uint8_t kOpen = 'O';
inline constexpr std::uint8_t kOpenAnswer = 'o';
inline constexpr std::size_t kLengthSize = 4;
// Where a client finds it: ARDV_SERVICE=tcp://127.0.0.1:PORT and the token
// in the file ARDV_TOKEN_FILE names.
inline constexpr const char* kServiceVariable = "ARDV_SERVICE";
inline constexpr const char* kTokenFileVariable = "ARDV_TOKEN_FILE";

// The largest frame or reply a packet carries; frames are a few bytes, the
// largest bootloader packet a few hundred. Clients refuse a longer frame
// before sending anything.
inline constexpr std::uint32_t kMaxTransfer = 4096;
// The largest packet either side sends: the type byte and kMaxTransfer bytes.
inline constexpr std::size_t kMaxPacket = 1 + kMaxTransfer;

inline void PutU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t GetU32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
         std::uint32_t{at[3]} << 24;
}

}  // namespace ardv::wire
