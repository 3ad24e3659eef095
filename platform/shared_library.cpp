/*
 * Wraps the system's loader calls: the constructor either keeps a module handle or records why
 * there is none, and the other methods check that handle first.
 */
#include "platform/shared_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace platform {

SharedLibrary::SharedLibrary(const std::filesystem::path& path) {
#ifdef _WIN32
  module_ = reinterpret_cast<void*>(LoadLibraryW(path.wstring().c_str()));
  if (!module_) error_ = "error " + std::to_string(GetLastError());
#else
  // RTLD_NOW resolves the library's undefined symbols here, so an unmet one fails the load instead
  // of a later call.
  module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_) {
    // dlerror() clears its message once read, so it is called once and the result kept.
    const char* text = dlerror();
    error_ = text ? text : "unknown error";
  }
#endif
}

// Addresses obtained through Symbol() or Bind() must not be used after this.
SharedLibrary::~SharedLibrary() {
  if (!module_) return;
#ifdef _WIN32
  FreeLibrary(static_cast<HMODULE>(module_));
#else
  dlclose(module_);
#endif
}

void* SharedLibrary::Symbol(const char* name) const {
  if (!module_) return nullptr;
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), name));
#else
  return dlsym(module_, name);
#endif
}

}  // namespace platform
