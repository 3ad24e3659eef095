#include "meter/link_library.h"

#include <iostream>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace meter {

#ifdef _WIN32
#define ARDV_CALL __stdcall
#else
#define ARDV_CALL
#endif

namespace {
using CountFn = std::int32_t(ARDV_CALL*)();
using IdFn = std::int32_t(ARDV_CALL*)(std::int32_t);
using OpenFn = std::intptr_t(ARDV_CALL*)(std::int32_t);
using OpenControlFn = std::intptr_t(ARDV_CALL*)();

#ifdef _WIN32
// The library exports the decorated stdcall names.
constexpr const char* kCountName = "_USB_GetDeviceCount@0";
constexpr const char* kIdName = "_USB_GetDeviceUniqueID@4";
constexpr const char* kOpenName = "_USB_OpenDevice@4";
constexpr const char* kOpenControlName = "_USB_OpenControlFile@0";
#else
constexpr const char* kCountName = "USB_GetDeviceCount";
constexpr const char* kIdName = "USB_GetDeviceUniqueID";
constexpr const char* kOpenName = "USB_OpenDevice";
constexpr const char* kOpenControlName = "USB_OpenControlFile";
#endif

std::string LastLoadError() {
#ifdef _WIN32
  return "error " + std::to_string(GetLastError());
#else
  const char* text = dlerror();
  return text ? text : "unknown error";
#endif
}
}  // namespace

const char* LinkLibraryFileName() {
#ifdef _WIN32
  return "ARDVINTFC.dll";
#else
  return "libARDVINTFC.so";
#endif
}

std::string ProgramFolder() {
#ifdef _WIN32
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string full(path, n);
  auto slash = full.find_last_of("\\/");
#else
  char path[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string full(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  auto slash = full.find_last_of('/');
#endif
  return slash == std::string::npos ? std::string(".") : full.substr(0, slash);
}

struct LoadedLinkLibrary::Binding {
  void* module = nullptr;
  CountFn count = nullptr;
  IdFn uniqueId = nullptr;
  OpenFn open = nullptr;
  OpenControlFn openControl = nullptr;
};

LoadedLinkLibrary::LoadedLinkLibrary(std::string folder) : LoadedLinkLibrary(std::move(folder), std::cerr) {}

LoadedLinkLibrary::LoadedLinkLibrary(std::string folder, std::ostream& diagnostics)
    : folder_(std::move(folder)), diagnostics_(diagnostics) {}

LoadedLinkLibrary::~LoadedLinkLibrary() {
  if (!binding_ || !binding_->module) return;
#ifdef _WIN32
  FreeLibrary(static_cast<HMODULE>(binding_->module));
#else
  dlclose(binding_->module);
#endif
}

LoadedLinkLibrary::Binding& LoadedLinkLibrary::bound() {
  if (binding_) return *binding_;
  binding_ = std::make_unique<Binding>();
#ifdef _WIN32
  const std::string path = folder_ + "\\" + LinkLibraryFileName();
  auto* module = LoadLibraryA(path.c_str());
  auto symbol = [&](const char* name) { return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr; };
#else
  const std::string path = folder_ + "/" + LinkLibraryFileName();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto symbol = [&](const char* name) { return module ? dlsym(module, name) : nullptr; };
#endif
  if (!module) {
    // Said once: from now on every call answers as an absent driver would.
    diagnostics_ << "ARDVINTFC: cannot load " << path << " (" << LastLoadError()
                 << "); no device can be reached" << std::endl;
    return *binding_;
  }
  binding_->module = reinterpret_cast<void*>(module);
  binding_->count = reinterpret_cast<CountFn>(symbol(kCountName));
  binding_->uniqueId = reinterpret_cast<IdFn>(symbol(kIdName));
  binding_->open = reinterpret_cast<OpenFn>(symbol(kOpenName));
  binding_->openControl = reinterpret_cast<OpenControlFn>(symbol(kOpenControlName));
  std::string missing;
  for (auto [fn, name] : {std::pair{reinterpret_cast<void*>(binding_->count), kCountName},
                          {reinterpret_cast<void*>(binding_->uniqueId), kIdName},
                          {reinterpret_cast<void*>(binding_->open), kOpenName},
                          {reinterpret_cast<void*>(binding_->openControl), kOpenControlName}})
    if (!fn) missing += std::string(missing.empty() ? "" : ", ") + name;
  if (!missing.empty())
    diagnostics_ << "ARDVINTFC: " << path << " lacks " << missing << "; these calls answer as without a driver"
                 << std::endl;
  return *binding_;
}

std::int32_t LoadedLinkLibrary::USB_GetDeviceCount() {
  auto& b = bound();
  return b.count ? b.count() : 0;
}

std::int32_t LoadedLinkLibrary::USB_GetDeviceUniqueID(std::int32_t position) {
  auto& b = bound();
  return b.uniqueId ? b.uniqueId(position) : -1;
}

ardv::Handle LoadedLinkLibrary::USB_OpenDevice(std::int32_t uniqueId) {
  auto& b = bound();
  return b.open ? b.open(uniqueId) : ardv::kInvalidHandle;
}

ardv::Handle LoadedLinkLibrary::USB_OpenControlFile() {
  auto& b = bound();
  return b.openControl ? b.openControl() : ardv::kInvalidHandle;
}

}  // namespace meter
