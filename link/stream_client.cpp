// Opening the device service's objects over its stream form: the service's
// loopback address from ARDV_SERVICE=tcp://127.0.0.1:PORT, the token from the
// file that ARDV_TOKEN_FILE names, read afresh at every open (the libraries
// keep no state between calls). Without both, or with an address that is not
// a loopback one, the driver counts as absent: the token never leaves the
// machine.
#ifdef _WIN32
#include <wchar.h>
#include <winsock2.h>
#else
#include <errno.h>
#include <sys/socket.h>
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "link/packet_io.h"
#include "link/service_client.h"
#include "link/service_protocol.h"
#include "link/stream_socket.h"

namespace ardv {

namespace {

constexpr std::size_t kMaxToken = 128;
constexpr std::size_t kMaxName = 64;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A decimal number up to `max` at *text, which moves past it.
bool TakeNumber(const char** text, unsigned long max, unsigned long* value) {
  const char* at = *text;
  unsigned long n = 0;
  if (!IsDigit(*at)) return false;
  for (; IsDigit(*at); ++at) {
    n = n * 10 + static_cast<unsigned long>(*at - '0');
    if (n > max) return false;
  }
  *text = at;
  *value = n;
  return true;
}

// "tcp://A.B.C.D:PORT" with A = 127: the address (host order) and the port.
bool ServiceAddress(std::uint32_t* address, std::uint16_t* port) {
  const char* text = getenv(wire::kServiceVariable);
  static const char scheme[] = "tcp://";
  if (text == nullptr || strncmp(text, scheme, sizeof scheme - 1) != 0) return false;
  const char* at = text + sizeof scheme - 1;
  std::uint32_t value = 0;
  for (int part = 0; part < 4; ++part) {
    unsigned long byte = 0;
    if (!TakeNumber(&at, 255, &byte)) return false;
    value = value << 8 | static_cast<std::uint32_t>(byte);
    if (*at++ != (part < 3 ? '.' : ':')) return false;
  }
  unsigned long number = 0;
  if (!TakeNumber(&at, 65535, &number) || *at != '\0' || number == 0) return false;
  if (value >> 24 != 127) return false;
  *address = value;
  *port = static_cast<std::uint16_t>(number);
  return true;
}

FILE* OpenTokenFile() {
#ifdef _WIN32
  // By its UTF-16 name, so that any path works, as Windows gives it.
  const wchar_t* path = _wgetenv(L"ARDV_TOKEN_FILE");
  return path != nullptr && *path ? _wfopen(path, L"rb") : nullptr;
#else
  const char* path = getenv(wire::kTokenFileVariable);
  return path != nullptr && *path ? fopen(path, "rb") : nullptr;
#endif
}

// The token: hex digits, the file's line end left out. False when the file
// is missing or holds anything else.
bool ReadToken(char* out, std::size_t size) {
  FILE* file = OpenTokenFile();
  if (file == nullptr) return false;
  const std::size_t got = fread(out, 1, size - 1, file);
  const bool whole = feof(file) != 0;
  fclose(file);
  if (!whole) return false;
  std::size_t n = got;
  while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r' || out[n - 1] == ' ')) --n;
  out[n] = '\0';
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsHex(out[i])) return false;
  }
  return true;
}

bool IsObjectName(const char* name) {
  std::size_t n = 0;
  for (; name[n]; ++n) {
    const char c = name[n];
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_';
    if (!ok || n >= kMaxName) return false;
  }
  return n > 0;
}

// 'O' | token | 0 | name, answered 'o' | u32 status.
bool OpenObject(int fd, const char* token, const char* name) {
  std::uint8_t request[1 + kMaxToken + 1 + kMaxName];
  const std::size_t tokenSize = strlen(token);
  const std::size_t nameSize = strlen(name);
  request[0] = wire::kOpen;
  memcpy(request + 1, token, tokenSize);
  request[1 + tokenSize] = 0;
  memcpy(request + 2 + tokenSize, name, nameSize);
  std::uint8_t answer[5];
  std::size_t answered = 0;
  if (detail::Transact(fd, request, 2 + tokenSize + nameSize, answer, sizeof answer, &answered) !=
      detail::Exchange::Answered) {
    return false;
  }
  return answered == sizeof answer && answer[0] == wire::kOpenAnswer && wire::GetU32(answer + 1) == 0;
}

}  // namespace

Handle OpenDeviceObject(const char* name) {
  if (strncmp(name, "\\\\.\\", 4) == 0) name += 4;
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  char token[kMaxToken + 1];
  if (!IsObjectName(name) || !ServiceAddress(&address, &port) || !ReadToken(token, sizeof token)) {
    return kInvalidHandle;
  }
  const int fd = detail::ConnectLoopback(address, port, detail::NowMs() + IoTimeoutMs());
  if (fd < 0) return kInvalidHandle;
  if (!OpenObject(fd, token, name)) {
    detail::CloseDescriptor(fd);
    return kInvalidHandle;
  }
  return fd;
}

// A TCP connection does not say which object it was opened on, and a new one
// cannot take the old handle's value: a handle whose connection ended stays
// ended, and the caller's next transfer on it reads as a device gone.
bool ReopenDeviceObject(Handle handle) {
  (void)handle;
  return false;
}

bool ConnectionEnded(Handle handle) {
  const int fd = detail::DescriptorOf(handle);
  if (fd < 0) return true;
  char byte = 0;
#ifdef _WIN32
  const int got = recv(static_cast<SOCKET>(fd), &byte, 1, MSG_PEEK);
  if (got == 0) return true;
  const int error = got < 0 ? WSAGetLastError() : 0;
  return got < 0 && error != WSAEWOULDBLOCK && error != WSAEINTR;
#else
  const ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
#endif
}

}  // namespace ardv
