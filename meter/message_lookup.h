#pragma once
// The meter layer's name for the message lookup the configuration supplies.
#include "config/lookup_function.h"

namespace meter {

using config::kLanguage;
using config::MessageLookup;

}  // namespace meter
