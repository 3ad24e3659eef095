/*
 * Translates the result of a meter operation into a command outcome with a message of one line.
 * The text from the message lookup may span several lines, so it is split first and then joined
 * with semicolons, around the meter's id and what was being done. The outcome code alone decides
 * the Result; the text only feeds the message.
 */
#include "cli/operation_outcome.h"

#include <vector>

#include "cli/unique_id.h"

namespace cli {

namespace {

// Splits at both carriage returns and line feeds and drops empty lines: "a\r\n\r\nb" gives "a" and
// "b". The newline added to the text pushes out a last line that has no ending of its own.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text + "\n") {
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
  }
  return lines;
}

// Gives an empty string when `first` is at or past the end, which is how Stopped learns that there
// is nothing more to add.
std::string Joined(const std::vector<std::string>& lines, std::size_t first) {
  std::string text;
  for (std::size_t i = first; i < lines.size(); ++i) text += (text.empty() ? "" : "; ") + lines[i];
  return text;
}

// "<text>: the meter 0x... stopped answering while <doing>[; <rest>]; check ..."
std::string Stopped(const std::vector<std::string>& lines, std::uint32_t id, const std::string& doing,
                    const char* how) {
  // The first line opens the sentence, with a general phrase in its place when the lookup gave no
  // text; the other lines follow after the meter's state.
  std::string text = (lines.empty() ? std::string("the operation failed") : lines.front()) + ": the meter " +
                     IdText(id) + " " + how + " while " + doing;
  if (const auto rest = Joined(lines, 1); !rest.empty()) text += "; " + rest;
  return text + "; check its cable and power, then try again";
}

}  // namespace

Outcome FromOperation(const meter::OperationResult& result, const meter::MessageLookup& lookup,
                      std::uint32_t uniqueId, const std::string& doing) {
  const auto lines = Lines(meter::Describe(result, lookup));
  switch (result.outcome) {
    case meter::Outcome::Done:
      return Done();
    case meter::Outcome::NoAnswer:
    case meter::Outcome::LinkAbsent:
      return Fail(Result::MeterStopped, Stopped(lines, uniqueId, doing, "stopped answering"));
    case meter::Outcome::ReplyNotUnderstood:
      return Fail(Result::MeterStopped,
                  Stopped(lines, uniqueId, doing, "gave a reply that was not understood"));
    case meter::Outcome::Busy:
      return Fail(Result::MeterStopped, "the link to the meter " + IdText(uniqueId) + " was busy while " +
                                            doing + "; nothing was sent, try again");
    case meter::Outcome::ValueDoesNotFit:
      return Fail(Result::ValueRefused, Joined(lines, 0) + "; correct the value and try again");
    case meter::Outcome::ProgrammerFailed:
      return Fail(Result::ProgrammerFailed, Joined(lines, 0));
    case meter::Outcome::NotVerified:
      return Fail(Result::NotVerified, Joined(lines, 0) + "; the meter " + IdText(uniqueId) +
                                           " did not keep it while " + doing +
                                           ": write it again, and have the meter serviced if it persists");
  }
  // The switch has no default, so a compiler can warn about an outcome added without a case; such
  // a value would end here as a failure.
  return Fail(Result::MeterStopped, "the operation failed");
}

}  // namespace cli
