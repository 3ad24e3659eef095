#include "programmer/core/picboot_library.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#define PICBOOT_CALL __stdcall
#else
#include <dlfcn.h>
#define PICBOOT_CALL
#endif

namespace programmer {

namespace {
// The exported C functions. Results other than the handle are 16-bit: whatever
// the library returns in the wider register, only its low half is taken.
using OpenFn = std::int32_t(PICBOOT_CALL*)(std::int32_t, std::int32_t, std::int32_t);
using CloseFn = std::int16_t(PICBOOT_CALL*)(std::int32_t);
using SendRawFn = std::int16_t(PICBOOT_CALL*)(std::int32_t, const std::uint8_t*, std::int32_t);
using ReadRawFn = std::int16_t(PICBOOT_CALL*)(std::int32_t, std::uint8_t*, std::uint8_t*);
using SendGetFn = std::int16_t(PICBOOT_CALL*)(std::int32_t, std::uint8_t*, std::int32_t, std::int32_t, std::int32_t);
using RecordFn = std::int16_t(PICBOOT_CALL*)(std::int32_t, BootRecord*, std::uint8_t*);

std::string LastLoadError() {
#ifdef _WIN32
  return "error " + std::to_string(GetLastError());
#else
  const char* text = dlerror();
  return text ? text : "unknown error";
#endif
}
}  // namespace

const char* BootloaderLibraryFileName() {
#ifdef _WIN32
  return "PICBOOT_M.dll";
#else
  return "libPICBOOT_M.so";
#endif
}

struct LoadedBootloader::Binding {
  void* module = nullptr;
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

LoadedBootloader::~LoadedBootloader() {
  if (!binding_ || !binding_->module) return;
#ifdef _WIN32
  FreeLibrary(static_cast<HMODULE>(binding_->module));
#else
  dlclose(binding_->module);
#endif
}

const LoadedBootloader::Binding& LoadedBootloader::bound() {
  if (!binding_) {
    binding_ = std::make_unique<Binding>();
    Binding& b = *binding_;
    const std::filesystem::path path = folder_ / BootloaderLibraryFileName();
#ifdef _WIN32
    HMODULE module = LoadLibraryW(path.wstring().c_str());
    auto symbol = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
#else
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto symbol = [&](const char* name) { return dlsym(module, name); };
#endif
    if (!module) {
      b.missing = "Cannot load the bootloader library " + path.string() + " (" + LastLoadError() + ")";
    } else {
      b.module = reinterpret_cast<void*>(module);
      std::string absent;
      auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(symbol(name));
        if (!fn) absent += (absent.empty() ? "" : ", ") + std::string(name);
      };
      bind(b.open, "OpenPIC");
      bind(b.close, "ClosePIC");
      bind(b.sendRaw, "SendRawData");
      bind(b.readRaw, "ReadRawData");
      bind(b.sendGet, "SendGetPacket");
      bind(b.read, "ReadPIC");
      bind(b.write, "WritePIC");
      if (!absent.empty()) b.missing = "The bootloader library " + path.string() + " lacks " + absent;
    }
  }
  if (!binding_->missing.empty()) throw BootloaderUnavailable(binding_->missing);
  return *binding_;
}

std::int32_t LoadedBootloader::OpenPIC(std::int32_t deviceId, std::int32_t reserved, std::int32_t mode) {
  return bound().open(deviceId, reserved, mode);
}

std::int16_t LoadedBootloader::ClosePIC(std::int32_t handle) { return bound().close(handle); }

std::int16_t LoadedBootloader::SendRawData(std::int32_t handle, const std::uint8_t* bytes, std::int32_t count) {
  return bound().sendRaw(handle, bytes, count);
}

std::int16_t LoadedBootloader::ReadRawData(std::int32_t handle, std::uint8_t* buffer, std::uint8_t& flag) {
  return bound().readRaw(handle, buffer, &flag);
}

std::int16_t LoadedBootloader::SendGetPacket(std::int32_t handle, std::uint8_t* packet, std::int32_t sendCount,
                                             std::int32_t receiveLimit, std::int32_t retries) {
  return bound().sendGet(handle, packet, sendCount, receiveLimit, retries);
}

std::int16_t LoadedBootloader::ReadPIC(std::int32_t handle, BootRecord& record, std::uint8_t* data) {
  return bound().read(handle, &record, data);
}

std::int16_t LoadedBootloader::WritePIC(std::int32_t handle, BootRecord& record, std::uint8_t* data) {
  return bound().write(handle, &record, data);
}

}  // namespace programmer
