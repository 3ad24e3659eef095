/*
 * Writes the start of a line when the work begins and completes it once when it ends, by Finish or
 * else by the destructor.
 */
#include "cli/progress.h"

#include <ostream>

namespace cli {

Progress::Progress(Console& console, std::string what) : console_(console), what_(std::move(what)) {
  if (console_.errorIsTerminal) console_.err << what_ << "..." << std::flush;
}

Progress::~Progress() {
  if (!finished_) Finish(false);
}

void Progress::Finish(bool done) {
  if (finished_) return;
  finished_ = true;
  if (console_.errorIsTerminal) console_.err << (done ? " done" : " stopped") << std::endl;
}

}  // namespace cli
