/*
 * Saves the old value on construction and passes it to the same Set() on destruction, so a
 * variable that did not exist is removed again.
 */
#pragma once
// Sets (or, with nothing, unsets) an environment variable for one scope.
#include <cstdlib>
#include <optional>
#include <string>

namespace platform::fakes {

class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied before Set(), which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
#ifdef _WIN32
    // An empty value removes the variable here.
    _putenv_s(name_, value ? value->c_str() : "");
#else
    if (value)
      ::setenv(name_, value->c_str(), 1);
    else
      ::unsetenv(name_);
#endif
  }

  // Not copied: the text must outlive this object, whose destructor still reads it.
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace platform::fakes
