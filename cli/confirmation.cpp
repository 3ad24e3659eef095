/*
 * Decides whether a change to a meter may go ahead, from a flag or from one typed line. Only "y"
 * or "yes", in either case and with surrounding blanks ignored, counts as consent.
 */
#include "cli/confirmation.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

namespace cli {

namespace {

std::string Trimmed(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  // Searching backwards finds the last non-blank character, and base() turns that into the
  // position just after it.
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

Outcome Confirm(Console& console, const std::string& question, bool yes) {
  if (yes) return Done();
  if (!console.inputIsTerminal)
    return Fail(Result::NotConfirmed,
                "this changes the meter and there is no terminal to confirm on; add --yes to "
                "go ahead. Nothing was changed");
  console.err << question << (question.ends_with(' ') ? "" : " ") << "[y/N] " << std::flush;
  std::string answer;
  // At end of input nobody pressed Enter, so the line is ended here; the answer stays empty and
  // counts as a no.
  if (!std::getline(console.in, answer)) console.err << '\n';
  const std::string word = Trimmed(answer);
  if (word == "y" || word == "yes") return Done();
  return Fail(Result::NotConfirmed, "not confirmed; nothing was changed");
}

}  // namespace cli
