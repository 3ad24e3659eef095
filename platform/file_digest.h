#pragma once
// The SHA-256 of a file, from the system's own cryptography: libcrypto on
// Linux, the CNG (BCrypt) provider on Windows, where no libcrypto ships.
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The digest of the file's bytes in lower-case hex; nothing when the file
// cannot be read whole.
std::optional<std::string> FileSha256(const std::filesystem::path& file);

}  // namespace platform
