#pragma once
// The message lookup that the program hands to the meter layer: the text for a
// key (the English text) in a language, or the default. The program passes the
// configuration file's lookup; tests pass their own.
#include <functional>
#include <string>

namespace meter {

using MessageLookup = std::function<std::string(const std::string& language, const std::string& key,
                                                const std::string& fallback)>;

// The language the program always asks for.
inline constexpr const char* kLanguage = "English";

}  // namespace meter
