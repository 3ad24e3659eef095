/*
 * Forwards the bootloader calls to C functions looked up at run time. Each forwarding method goes
 * through bound(), which loads the library and looks up the functions on the first call and reuses
 * the result in binding_ afterwards. A failed load or lookup is kept there too, so later calls
 * throw the same message without trying again. The handle from OpenPIC stays with the caller, who
 * passes it to the other calls; nothing here stores or closes it.
 */
#include "programmer/core/picboot_library.h"

#include <string>

#include "platform/shared_library.h"
#include "platform/utf8_path.h"

#ifdef _WIN32
// On 32-bit Windows a stdcall function takes its own arguments off the stack, so the pointer types
// below must carry the convention the library was built with, or the stack is wrong after a call.
#define PICBOOT_CALL __stdcall
#else
#define PICBOOT_CALL
#endif

// 32-bit Windows exports the decorated stdcall names (_OpenPIC@12: the bytes
// of the arguments follow the name); everywhere else the plain names.
#if defined(_WIN32) && !defined(_WIN64)
#define PICBOOT_EXPORT(name, bytes) "_" #name "@" #bytes
#else
#define PICBOOT_EXPORT(name, bytes) #name
#endif

namespace programmer {

namespace {
// The exported C functions. Results other than the handle are 16-bit: whatever
// the library returns in the wider register, only its low half is taken.
using OpenFn = std::int32_t(PICBOOT_CALL*)(std::int32_t, std::int32_t, std::int32_t);
using CloseFn = std::int16_t(PICBOOT_CALL*)(std::int32_t);
using SendRawFn = std::int16_t(PICBOOT_CALL*)(std::int32_t, const std::uint8_t*, std::int32_t);
using ReadRawFn = std::int16_t(PICBOOT_CALL*)(std::int32_t, std::uint8_t*, std::uint8_t*);
using SendGetFn = std::int16_t(PICBOOT_CALL*)(std::int32_t, std::uint8_t*, std::int32_t, std::int32_t,
                                              std::int32_t);
using RecordFn = std::int16_t(PICBOOT_CALL*)(std::int32_t, BootRecord*, std::uint8_t*);

}  // namespace

const char* BootloaderLibraryFileName() {
#ifdef _WIN32
  return "PICBOOT_M.dll";
#else
  return "libPICBOOT_M.so";
#endif
}

// Holds the library together with the pointers into it, so that they share one lifetime.
struct LoadedBootloader::Binding {
  explicit Binding(const std::filesystem::path& path) : library(path) {}
  platform::SharedLibrary library;
  std::string missing;  // the message every call throws; empty when bound
  OpenFn open = nullptr;
  CloseFn close = nullptr;
  SendRawFn sendRaw = nullptr;
  ReadRawFn readRaw = nullptr;
  SendGetFn sendGet = nullptr;
  RecordFn read = nullptr;
  RecordFn write = nullptr;
};

LoadedBootloader::LoadedBootloader(std::filesystem::path folder) : folder_(std::move(folder)) {}

// Defined here, where Binding is complete: std::unique_ptr cannot delete a type that is only
// declared, as it is in the header.
LoadedBootloader::~LoadedBootloader() = default;

const LoadedBootloader::Binding& LoadedBootloader::bound() {
  if (!binding_) {
    const std::filesystem::path path = folder_ / BootloaderLibraryFileName();
    binding_ = std::make_unique<Binding>(path);
    Binding& b = *binding_;
    if (!b.library.loaded()) {
      b.missing = "Cannot load the bootloader library " + platform::Utf8FromPath(path) + " (" +
                  b.library.error() + ")";
    } else {
      // Shared by the lookups below: if it is not empty after the last one, the library is refused
      // as a whole, before any of its functions is called.
      std::string absent;
      b.library.Bind(b.open, PICBOOT_EXPORT(OpenPIC, 12), absent);
      b.library.Bind(b.close, PICBOOT_EXPORT(ClosePIC, 4), absent);
      b.library.Bind(b.sendRaw, PICBOOT_EXPORT(SendRawData, 12), absent);
      b.library.Bind(b.readRaw, PICBOOT_EXPORT(ReadRawData, 12), absent);
      // Five arguments of four bytes each give the 20; the number must follow any change to
      // SendGetFn, or the decorated name no longer matches.
      b.library.Bind(b.sendGet, PICBOOT_EXPORT(SendGetPacket, 20), absent);
      b.library.Bind(b.read, PICBOOT_EXPORT(ReadPIC, 12), absent);
      b.library.Bind(b.write, PICBOOT_EXPORT(WritePIC, 12), absent);
      if (!absent.empty())
        b.missing = "The bootloader library " + platform::Utf8FromPath(path) + " lacks " + absent;
    }
  }
  // Outside the block above, so that it also stops the calls after the first; the pointers may be
  // null when a message is set.
  if (!binding_->missing.empty()) throw BootloaderUnavailable(binding_->missing);
  return *binding_;
}

std::int32_t LoadedBootloader::OpenPIC(std::int32_t deviceId, std::int32_t reserved, std::int32_t mode) {
  return bound().open(deviceId, reserved, mode);
}

std::int16_t LoadedBootloader::ClosePIC(std::int32_t handle) {
  return bound().close(handle);
}

std::int16_t LoadedBootloader::SendRawData(std::int32_t handle, const std::uint8_t* bytes,
                                           std::int32_t count) {
  return bound().sendRaw(handle, bytes, count);
}

std::int16_t LoadedBootloader::ReadRawData(std::int32_t handle, std::uint8_t* buffer, std::uint8_t& flag) {
  return bound().readRaw(handle, buffer, &flag);
}

std::int16_t LoadedBootloader::SendGetPacket(std::int32_t handle, std::uint8_t* packet,
                                             std::int32_t sendCount, std::int32_t receiveLimit,
                                             std::int32_t retries) {
  return bound().sendGet(handle, packet, sendCount, receiveLimit, retries);
}

std::int16_t LoadedBootloader::ReadPIC(std::int32_t handle, BootRecord& record, std::uint8_t* data) {
  return bound().read(handle, &record, data);
}

std::int16_t LoadedBootloader::WritePIC(std::int32_t handle, BootRecord& record, std::uint8_t* data) {
  return bound().write(handle, &record, data);
}

}  // namespace programmer
