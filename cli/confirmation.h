#pragma once
// Confirmation of a change to a meter: asked on a terminal unless --yes;
// without a terminal and without --yes, refused, so that a script never
// changes a meter by accident.
#include <string>

#include "cli/environment.h"
#include "cli/outcome.h"

namespace cli {

// Done when the change may go ahead; NotConfirmed otherwise, nothing changed.
Outcome Confirm(Console& console, const std::string& question, bool yes);

}  // namespace cli
