/*
 * Turns the result of a meter operation into words for a person, choosing a message by outcome and
 * adding the details the result carries, and names the setting that holds an EEPROM byte.
 */
#include "meter/operation_result.h"

#include "config/message_keys.h"
#include "meter/parameter_map.h"

namespace meter {

namespace {

std::string Text(const MessageLookup& lookup, const char* key) {
  // Without a lookup the key itself is shown in place of the message.
  return lookup ? lookup(kLanguage, key, "") : key;
}

std::string Mismatches(const std::vector<ByteMismatch>& mismatches) {
  std::string lines;
  for (const auto& m : mismatches) {
    lines += "\r\n" + m.parameter + " (byte " + std::to_string(m.address) + "): written " +
             std::to_string(m.written) + ", read " + std::to_string(m.read);
  }
  return lines;
}

}  // namespace

std::string ParameterAt(int address) {
  for (const auto& field : pm::kFields) {
    // The end is exclusive: the serial number, index 65 and length 4, owns 65 to 68, and 69 goes
    // to the next field.
    if (address >= field.index && address < field.index + field.length) return field.name;
  }
  return "byte " + std::to_string(address);
}

std::string Describe(const OperationResult& result, const MessageLookup& lookup) {
  std::string words;
  switch (result.outcome) {
    case Outcome::Done:
    case Outcome::Busy:
      return {};
    case Outcome::NoAnswer:
    case Outcome::LinkAbsent:
      words = Text(lookup, config::keys::kMissingDorvane);
      break;
    case Outcome::ReplyNotUnderstood:
      words = Text(lookup, config::keys::kReplyNotUnderstood);
      break;
    case Outcome::ValueDoesNotFit:
      words = Text(lookup, config::keys::kValueDoesNotFit);
      if (!result.what.empty()) words += "\r\n" + result.what;
      return words;
    case Outcome::NotVerified:
      return Text(lookup, config::keys::kNotVerified) + Mismatches(result.mismatches);
    case Outcome::ProgrammerFailed:
      words = Text(lookup, config::keys::kProgrammerFailed);
      return result.what.empty() ? words : result.what + "\r\n\r\n" + words;
  }
  // Only outcomes that leave the switch by break get here; a value refused before sending has no
  // partial write to warn about.
  if (result.changesSent > 0) words += "\r\n\r\n" + Text(lookup, config::keys::kWriteIncomplete);
  return words;
}

}  // namespace meter
