#pragma once
// The question asked before a change to a meter: the one the main program
// asks before the same change, from config.xml's message lookup.
#include "cli/commands.h"

namespace cli {

// Done when the change may go ahead; NotConfirmed otherwise.
Outcome ConfirmChange(Context& context, Command command, bool yes);

}  // namespace cli
