#pragma once
// The secret of the stream form: clients of the TCP service prove with it
// that they may reach the devices, as the Unix sockets prove it by the
// device folder's permissions. It lives in a file of the device folder that
// only the user can read.
#include <cstdint>
#include <filesystem>
#include <string>

namespace sim {

// The files of the stream form in the device folder.
inline constexpr const char* kTokenFileName = "ARDV_TCP_TOKEN";
inline constexpr const char* kPortFileName = "ARDV_TCP_PORT";

// 128 random bits from the system, as 32 lower-case hex digits. Throws
// std::runtime_error when the system gives no randomness.
std::string newStreamToken();

// Writes `text` and a line end to `file` with mode 0600, whole or not at all
// (a reader never sees part of it). Throws std::runtime_error.
void writePrivateFile(const std::filesystem::path& file, const std::string& text);

// Compares in a time that does not depend on where the texts differ.
bool sameToken(const std::string& expected, const std::string& given);

}  // namespace sim
