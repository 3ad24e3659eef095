/*
 * Forwards each USB call to a function pointer taken from the link library, or gives a fixed
 * answer when that pointer is null. Every call goes through bound(), which loads the library the
 * first time and keeps the outcome in binding_, whether or not it succeeded. The function types,
 * the exported names and the calling convention describe the same entry points and must change
 * together.
 */
#include "meter/link_library.h"

#include <filesystem>
#include <iostream>
#include <utility>

#include "platform/shared_library.h"
#include "platform/utf8_path.h"

namespace meter {

#ifdef _WIN32
// The convention must match the library's exports: under 32-bit stdcall the called function
// removes its arguments from the stack, so a mismatch would upset the stack. 64-bit Windows has a
// single convention and ignores the keyword.
#define ARDV_CALL __stdcall
#else
#define ARDV_CALL
#endif

namespace {
using CountFn = std::int32_t(ARDV_CALL*)();
using IdFn = std::int32_t(ARDV_CALL*)(std::int32_t);
using OpenFn = std::intptr_t(ARDV_CALL*)(std::int32_t);
using OpenControlFn = std::intptr_t(ARDV_CALL*)();

#if defined(_WIN32) && !defined(_WIN64)
// 32-bit Windows: the library exports the decorated stdcall names.
constexpr const char* kCountName = "_USB_GetDeviceCount@0";
// The number after @ is the size of the arguments in bytes: 4 for one 32-bit integer, 0 for none.
// A changed parameter list in the types above needs a changed name here.
constexpr const char* kIdName = "_USB_GetDeviceUniqueID@4";
constexpr const char* kOpenName = "_USB_OpenDevice@4";
constexpr const char* kOpenControlName = "_USB_OpenControlFile@0";
constexpr const char* kBootCountName = "_USB_GetBootloaderCount@0";
constexpr const char* kBootIdName = "_USB_GetBootloaderUniqueID@4";
#else
// 64-bit Windows and the other platforms do not decorate these names.
constexpr const char* kCountName = "USB_GetDeviceCount";
constexpr const char* kIdName = "USB_GetDeviceUniqueID";
constexpr const char* kOpenName = "USB_OpenDevice";
constexpr const char* kOpenControlName = "USB_OpenControlFile";
constexpr const char* kBootCountName = "USB_GetBootloaderCount";
constexpr const char* kBootIdName = "USB_GetBootloaderUniqueID";
#endif

}  // namespace

const char* LinkLibraryFileName() {
#ifdef _WIN32
  return "ARDVINTFC.dll";
#else
  return "libARDVINTFC.so";
#endif
}

// Keeps the library beside the pointers into it, because they are valid only while it stays
// loaded. A null pointer marks an entry point that cannot be called.
struct LoadedLinkLibrary::Binding {
  explicit Binding(const std::string& path) : library(platform::PathFromUtf8(path)) {}
  platform::SharedLibrary library;
  CountFn count = nullptr;
  IdFn uniqueId = nullptr;
  OpenFn open = nullptr;
  OpenControlFn openControl = nullptr;
  CountFn bootCount = nullptr;
  IdFn bootId = nullptr;
};

LoadedLinkLibrary::LoadedLinkLibrary(std::string folder) : LoadedLinkLibrary(std::move(folder), std::cerr) {}

// Nothing is loaded here. `diagnostics` is kept as a reference and may first be written at a later
// USB call, so the stream must outlive this object.
LoadedLinkLibrary::LoadedLinkLibrary(std::string folder, std::ostream& diagnostics)
    : folder_(std::move(folder)), diagnostics_(diagnostics) {}

// Defined here, where Binding is complete, because the unique_ptr needs the whole type to delete
// it.
LoadedLinkLibrary::~LoadedLinkLibrary() = default;

LoadedLinkLibrary::Binding& LoadedLinkLibrary::bound() {
  // binding_ is set before the load is judged, so after a failure the later calls return here with
  // null pointers, without a second attempt or a second message.
  if (binding_) return *binding_;
  const std::string path = platform::Utf8FromPath(platform::PathFromUtf8(folder_) / LinkLibraryFileName());
  binding_ = std::make_unique<Binding>(path);
  const platform::SharedLibrary& library = binding_->library;
  if (!library.loaded()) {
    // Said once: from now on every call answers as an absent driver would.
    diagnostics_ << "ARDVINTFC: cannot load " << path << " (" << library.error()
                 << "); no device can be reached" << std::endl;
    return *binding_;
  }
  // The four required names share one string, so that a single message covers whatever is absent.
  std::string missing;
  library.Bind(binding_->count, kCountName, missing);
  library.Bind(binding_->uniqueId, kIdName, missing);
  library.Bind(binding_->open, kOpenName, missing);
  library.Bind(binding_->openControl, kOpenControlName, missing);
  // Libraries from before the bootloader listing lack these two; not a fault.
  std::string withoutListing;
  library.Bind(binding_->bootCount, kBootCountName, withoutListing);
  library.Bind(binding_->bootId, kBootIdName, withoutListing);
  if (!missing.empty())
    diagnostics_ << "ARDVINTFC: " << path << " lacks " << missing
                 << "; these calls answer as without a driver" << std::endl;
  return *binding_;
}

// The count of 0 and the id of -1 belong together: a caller that loops over the count never asks
// for an id when there is no driver.
std::int32_t LoadedLinkLibrary::USB_GetDeviceCount() {
  auto& b = bound();
  return b.count ? b.count() : 0;
}

std::int32_t LoadedLinkLibrary::USB_GetDeviceUniqueID(std::int32_t position) {
  auto& b = bound();
  return b.uniqueId ? b.uniqueId(position) : -1;
}

// A bound entry point's answer is passed on unchanged; kInvalidHandle is supplied only when there
// is none to call.
ardv::Handle LoadedLinkLibrary::USB_OpenDevice(std::int32_t uniqueId) {
  auto& b = bound();
  return b.open ? b.open(uniqueId) : ardv::kInvalidHandle;
}

ardv::Handle LoadedLinkLibrary::USB_OpenControlFile() {
  auto& b = bound();
  return b.openControl ? b.openControl() : ardv::kInvalidHandle;
}

std::int32_t LoadedLinkLibrary::USB_GetBootloaderCount() {
  auto& b = bound();
  return b.bootCount ? b.bootCount() : 0;
}

std::int32_t LoadedLinkLibrary::USB_GetBootloaderUniqueID(std::int32_t position) {
  auto& b = bound();
  return b.bootId ? b.bootId(position) : -1;
}

}  // namespace meter
