#pragma once
// The bootloader library PICBOOT_M bound at the first call, from the library
// file in the programmer's own folder by its full path, never through a search
// path. A missing library or function makes every call throw
// BootloaderUnavailable with a message that names what is missing.
#include <filesystem>
#include <memory>

#include "programmer/core/bootloader.h"

namespace programmer {

// "libPICBOOT_M.so", or "PICBOOT_M.dll" on Windows.
const char* BootloaderLibraryFileName();

class LoadedBootloader : public Bootloader {
 public:
  explicit LoadedBootloader(std::filesystem::path folder);
  ~LoadedBootloader() override;
  LoadedBootloader(const LoadedBootloader&) = delete;
  LoadedBootloader& operator=(const LoadedBootloader&) = delete;

  std::int32_t OpenPIC(std::int32_t deviceId, std::int32_t reserved, std::int32_t mode) override;
  std::int16_t ClosePIC(std::int32_t handle) override;
  std::int16_t SendRawData(std::int32_t handle, const std::uint8_t* bytes, std::int32_t count) override;
  std::int16_t ReadRawData(std::int32_t handle, std::uint8_t* buffer, std::uint8_t& flag) override;
  std::int16_t SendGetPacket(std::int32_t handle, std::uint8_t* packet, std::int32_t sendCount,
                             std::int32_t receiveLimit, std::int32_t retries) override;
  std::int16_t ReadPIC(std::int32_t handle, BootRecord& record, std::uint8_t* data) override;
  std::int16_t WritePIC(std::int32_t handle, BootRecord& record, std::uint8_t* data) override;

 private:
  struct Binding;
  const Binding& bound();

  std::filesystem::path folder_;
  std::unique_ptr<Binding> binding_;
};

}  // namespace programmer
