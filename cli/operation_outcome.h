#pragma once
// The one place where what the meter's operation layer reports becomes how a
// dorvane-cli command ends: a lost or garbled reply is "the meter stopped
// answering" (exit 1), a write the meter did not keep names its parameters
// (exit 1), a value the meter cannot hold is bad input (exit 2). The words
// come from the program's message lookup, as dorvane shows them.
#include <cstdint>
#include <string>

#include "cli/outcome.h"
#include "meter/message_lookup.h"
#include "meter/operation_result.h"

namespace cli {

// `doing` completes "while ...": "writing its settings".
Outcome FromOperation(const meter::OperationResult& result, const meter::MessageLookup& lookup,
                      std::uint32_t uniqueId, const std::string& doing);

}  // namespace cli
