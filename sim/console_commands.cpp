/*
 * Runs one line of the simulator's console and returns the text to print. The line is split into
 * words, matched by verb and word count, and passed on to the Service, with ids, faults and
 * signals read by the parsers that the command line uses too. Failures come back as text starting
 * with "error: ", so a mistyped command does not end the simulator; only quit sets the result's
 * second field.
 */
#include "sim/console_commands.h"

#include <cstdio>
#include <exception>
#include <sstream>
#include <vector>

#include "sim/command_line.h"
#include "sim/dorvane_model.h"

namespace sim {

namespace {

const char* stateName(DeviceState state) {
  switch (state) {
    case DeviceState::Firmware:
      return "firmware";
    case DeviceState::Bootloader:
      return "bootloader";
    case DeviceState::Restarting:
      return "restarting";
    case DeviceState::Unplugged:
      return "unplugged";
  }
  return "?";
}

// Always eight digits, so 6699 shows as 00001A2B.
std::string hexId(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", id);
  return text;
}

}  // namespace

CommandResult runConsoleCommand(Service& service, const std::vector<DeviceSpec>& devices,
                                const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  // Splits at white space, so extra blanks between words do not matter and a blank line gives an
  // empty result.
  for (std::string word; in >> word;) words.push_back(word);
  if (words.empty()) return {};
  const std::string& verb = words[0];
  try {
    if (verb == "quit" && words.size() == 1) return {"", true};
    if (verb == "list" && words.size() == 1) {
      std::string out;
      for (const auto& device : devices) {
        out += hexId(device.uniqueId) + " type " + std::to_string(device.productType) + " " +
               stateName(service.state(device.uniqueId)) + "\n";
      }
      return {out};
    }
    if ((verb == "unplug" || verb == "plug") && words.size() == 2) {
      const std::uint32_t id = parseUniqueId(words[1]);
      verb == "unplug" ? service.unplug(id) : service.plug(id);
      // The state is read after the change, so the reply shows what the device has become.
      return {hexId(id) + " " + stateName(service.state(id)) + "\n"};
    }
    if (verb == "silent" && words.size() == 3 && (words[2] == "on" || words[2] == "off")) {
      const std::uint32_t id = parseUniqueId(words[1]);
      service.setSilent(id, words[2] == "on");
      return {hexId(id) + " silent " + words[2] + "\n"};
    }
    if (verb == "fault" && words.size() >= 3) {
      const std::uint32_t id = parseUniqueId(words[1]);
      // Words from the fourth on are the fault's numbers. parseFault runs before setFault is
      // entered, so a bad number leaves the device's fault as it was.
      service.setFault(id, parseFault(words[2], std::vector<std::string>(words.begin() + 3, words.end())));
      std::string out = hexId(id) + " fault";
      for (std::size_t i = 2; i < words.size(); ++i) out += " " + words[i];
      return {out + "\n"};
    }
    if (verb == "frequency" && words.size() == 3) {
      const std::uint32_t id = parseUniqueId(words[1]);
      // Parsed before the model is touched, so a bad signal changes nothing.
      const InputSignal input = parseInputSignal(words[2]);
      bool meter = false;
      service.withModel(id, [&](Model* model) {
        // The cast gives null for another kind of model, and for a null model too; meter then
        // stays false and the reply is an error.
        if (auto* dorvane = dynamic_cast<DorvaneModel*>(model)) {
          dorvane->setInput(input);
          meter = true;
        }
      });
      if (!meter) return {"error: " + hexId(id) + " is no Dorvane running its firmware\n"};
      return {hexId(id) + " input " + words[2] + " Hz\n"};
    }
  } catch (const std::exception& e) {
    return {std::string("error: ") + e.what() + "\n"};
  }
  // A known verb with the wrong number of words ends here too, hence the list of forms.
  return {"error: unknown command \"" + line +
          "\" (unplug ID, plug ID, silent ID on|off, fault ID KIND [N [M]], frequency ID "
          "HZ[:SPAN[:PERIOD_S]], list, quit)\n"};
}

}  // namespace sim
