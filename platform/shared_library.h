#pragma once
// A shared library loaded by its full path, never through a search path, so
// that the program only ever runs the library that ships beside it.
#include <filesystem>
#include <string>

namespace platform {

class SharedLibrary {
 public:
  explicit SharedLibrary(const std::filesystem::path& path);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return module_ != nullptr; }
  // Why the library could not be loaded; empty once loaded.
  const std::string& error() const { return error_; }
  // The exported name's address, or null (also when nothing is loaded).
  void* Symbol(const char* name) const;

  // Binds `fn` to the exported `name`; a name that is missing is added to
  // `missing`, comma separated, so one message can list them all.
  template <typename Fn>
  void Bind(Fn& fn, const char* name, std::string& missing) const {
    fn = reinterpret_cast<Fn>(Symbol(name));
    if (!fn) missing += (missing.empty() ? "" : ", ") + std::string(name);
  }

 private:
  void* module_ = nullptr;
  std::string error_;
};

}  // namespace platform
