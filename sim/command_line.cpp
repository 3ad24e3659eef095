/*
 * Turns the program's arguments into a CommandLine and holds the help text. parseCommandLine walks
 * the arguments once, handing each value to the parser for its kind, and only then checks ids
 * across options, so options may come in any order. The number parsers all end in parseNumber,
 * which accepts a text whole or throws std::invalid_argument with a message naming what was wrong.
 * parseUniqueId and parseFault are public because the console commands read ids and faults by the
 * same rules.
 */
#include "sim/command_line.h"

#include <charconv>
#include <stdexcept>

namespace sim {

// Plain text that the parsers do not read: a change to an option, a limit or a fault's numbers has
// to be repeated here by hand. As a raw string it prints its line breaks, spaces and the example's
// backslash just as they stand.
const char* const kUsage = R"(Usage: ardv-sim [options] --device ID:TYPE:V1.V2.V3[:BOOT] ...

A device service that simulates Halyx devices (the Dorvane meter among them)
on Unix-domain sockets, as the link library and the bootloader library expect.

Devices
  --device ID:TYPE:V1.V2.V3[:BOOT]
        add a device (repeat for more). ID is its 32-bit unique id, in
        hexadecimal with 0x (0x1A2B) or in decimal (6699). TYPE is its product
        type code (13 = Dorvane, a full simulated meter; other types answer the
        version request only). V1.V2.V3 are the three version numbers, listed
        as V1.V2V3: 1.6.1 shows as "Dorvane (13) 1.61". BOOT is the first byte
        of the bootload command it obeys (default 23).
  --silent ID        the device takes frames and never answers (repeatable)
  --fault ID:KIND[:N[:M]]
        the device ID shows a fault (repeatable; see Faults below), for
        instance 0x1A2B:silent-after:40 or 0x1A2B:stuck-eeprom:0x6B
  --frequency ID:HZ[:SPAN[:PERIOD_S]]
        the input frequency that the Dorvane ID measures: HZ constant (default
        120), or swinging slowly by +/-SPAN Hz around HZ, once every PERIOD_S
        seconds (default 600). Repeatable; the last one for a device counts.

Service
  --dir DIR          device directory (default $ARDV_DEVICE_DIR, else
                     $XDG_RUNTIME_DIR/ardv, else /tmp/ardv-<uid>); created
                     with mode 0700, refused when others may write to it
  --timeout-ms N     how long a read waits for a reply (default 300)
  --latency-ms N     delay before a reply can be read (default 0)
  --restart-delay-ms N  time a device is gone while it enters or leaves its
                     bootloader (default 1000)
  --trace FILE       log every transfer to FILE, one line each
  --tcp 127.0.0.1:PORT
                     also serve the devices over TCP, for programs that cannot
                     reach the sockets (Windows programs under Wine): every
                     packet behind a 32-bit little-endian length, the first
                     one of a connection naming the object and showing the
                     token that the service writes to DIR/ARDV_TCP_TOKEN
                     (readable by the user only). PORT 0 picks a free port;
                     the port is printed and written to DIR/ARDV_TCP_PORT.
                     Loopback addresses only.
  --state-dir DIR    keep each device's EEPROM in DIR/ARDV_<ID>.eeprom, and
                     its program flash and configuration bytes (what the
                     bootloader programs) in ARDV_<ID>.flash and .config; read
                     at start, saved when they change and at the end
  --commands FILE    read control commands from FILE (a named pipe made with
                     mkfifo, or a plain file) instead of standard input
  --help             show this text
  --version          show the program's version

Control commands, one per line, on standard input or --commands:
  unplug ID          the device disappears, its connections end
  plug ID            the device comes back in the mode it was in
  silent ID on|off   stop or resume answering
  fault ID KIND [N [M]]  the device shows a fault from now on (see Faults)
  fault ID none      the device is sound again
  frequency ID HZ[:SPAN[:PERIOD_S]]  change a Dorvane's input frequency
  list               print every device and its state
  quit               stop

Faults
  A frame is a write of one or more bytes to the device (in its firmware or
  its bootloader). N frames go through as usual, counted from when the fault
  is set (default 0); the fault starts with the next one and lasts M frames
  (default 0: until it is cleared).
  silent-after N     then the device takes frames and never answers: reads
                     time out with zero bytes
  unplug-after N     then the device is unplugged as the next frame comes
                     (plug ID brings it back, sound)
  garbled N          then every reply has its bytes changed (XOR 0x5A)
  short N            then every reply is cut to fewer bytes than asked
  hang N             then the device takes frames and never answers a read,
                     not even when the time limit has passed; the client's
                     own time limit ends the wait
  stuck-eeprom ADDR  the EEPROM byte at ADDR (0 to 255, 0x-prefixed hex or
                     decimal) keeps its value whatever is written there; the
                     write is acknowledged as usual. Adds to any other fault.
  none               clears every fault of the device, stuck bytes included
  Silent, unplugged and hanging devices never act on the frames they take.

SIGINT and SIGTERM stop the service; it removes its sockets and saves the
state files before it ends.

Example:
  ardv-sim --dir /tmp/ardv-demo --state-dir ~/.ardv-sim --device 0x1A2B:13:1.6.4 \
    --device 0x1A2C:13:1.5.5 --frequency 0x1A2C:300:50:120 --device 0x2C00:5:2.1.0

A Dorvane starts with its factory settings: a 1.5 in globe valve of the US
table (0 to 60 US gal/min; 6, 30 and 57 gal/min at 49.7, 270 and 533.5 Hz),
serial number = its unique id. With --state-dir it keeps what is written to
it from one run to the next; its volume totaliser starts at 0 in every run.
)";

namespace {

// The whole text must be one number in the given base, no greater than max. std::from_chars skips
// no spaces and accepts no plus sign or 0x prefix, so callers strip the prefix first. With base 10
// and max 255, "23" gives 23, while "256", "-1", " 7" and "" throw.
unsigned long parseNumber(const std::string& text, int base, unsigned long max, const std::string& what) {
  unsigned long value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(begin, end, value, base);
  // rest != end catches trailing characters: "12a" converts to 12 but stops at the a. A number too
  // large for unsigned long shows in error, one that merely exceeds the caller's limit in the last
  // test.
  if (text.empty() || error != std::errc() || rest != end || value > max) {
    throw std::invalid_argument("invalid " + what + ": \"" + text + "\"");
  }
  return value;
}

// Decimal only; the limit of 255 means that the cast loses nothing.
std::uint8_t parseByte(const std::string& text, const std::string& what) {
  return static_cast<std::uint8_t>(parseNumber(text, 10, 255, what));
}

// Keeps empty parts, so n separators always give n + 1 parts: "1..3" split at the dot gives "1",
// "" and "3". Callers can thus count the fields first and leave an empty one to be refused by the
// number parser.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  // The rest after the last separator, or the whole text when there is none; the result is
  // therefore never empty.
  parts.push_back(text.substr(start));
  return parts;
}

// The limit is one hour. The option's name goes into the message, as in: invalid value of
// --timeout-ms: "x".
unsigned long parseMilliseconds(const std::string& text, const std::string& option) {
  return parseNumber(text, 10, 3'600'000, "value of " + option);
}

}  // namespace

std::uint32_t parseUniqueId(const std::string& text) {
  // A bare "0x" is too short for this branch and goes to the decimal parser, which stops at the x
  // and throws. 0x1A2B and 6699 give the same id.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return static_cast<std::uint32_t>(parseNumber(text.substr(2), 16, 0xFFFFFFFFul, "unique id"));
  }
  return static_cast<std::uint32_t>(parseNumber(text, 10, 0xFFFFFFFFul, "unique id"));
}

// The kind decides what the numbers mean, so it is parsed first. A count that is not given leaves
// the default of Fault in place, and surplus numbers are refused rather than ignored.
Fault parseFault(const std::string& kind, const std::vector<std::string>& numbers) {
  Fault fault;
  fault.kind = parseFaultKind(kind);
  if (fault.kind == FaultKind::None) {
    if (!numbers.empty()) throw std::invalid_argument("the fault none takes no number");
  } else if (fault.kind == FaultKind::StuckEeprom) {
    if (numbers.size() != 1)
      throw std::invalid_argument("stuck-eeprom takes the EEPROM address and nothing else");
    const std::string& number = numbers[0];
    // The same prefix rule as for unique ids: "0x6B" and "107" both name address 107.
    const bool hex = number.size() > 2 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
    fault.address =
        static_cast<int>(parseNumber(hex ? number.substr(2) : number, hex ? 16 : 10, 255, "EEPROM address"));
  } else {
    if (numbers.size() > 2) throw std::invalid_argument("a fault takes at most two counts of frames");
    // The limit of 1,000,000,000 keeps both counts within a 32-bit int, so the casts cannot
    // overflow.
    if (numbers.size() >= 1)
      fault.afterFrames = static_cast<int>(parseNumber(numbers[0], 10, 1'000'000'000, "count of frames"));
    if (numbers.size() == 2)
      fault.forFrames = static_cast<int>(parseNumber(numbers[1], 10, 1'000'000'000, "count of frames"));
  }
  return fault;
}

// "0x1A2B:13:1.6.4" gives id 0x1A2B, type 13 and version {1, 6, 4}, and leaves bootCommand at the
// default of DeviceSpec; a fourth field such as ":23" sets it. The count of fields is checked
// before any is read, so the indexing below stays in range.
DeviceSpec parseDevice(const std::string& text) {
  const auto fields = split(text, ':');
  if (fields.size() < 3 || fields.size() > 4) {
    throw std::invalid_argument("a device is ID:TYPE:V1.V2.V3[:BOOT], not \"" + text + "\"");
  }
  DeviceSpec spec;
  spec.uniqueId = parseUniqueId(fields[0]);
  spec.productType = parseByte(fields[1], "product type");
  const auto version = split(fields[2], '.');
  if (version.size() != 3) throw std::invalid_argument("a version is V1.V2.V3, not \"" + fields[2] + "\"");
  for (std::size_t i = 0; i < 3; ++i) spec.version[i] = parseByte(version[i], "version number");
  if (fields.size() == 4) spec.bootCommand = parseByte(fields[3], "bootload command code");
  return spec;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  // Kept aside until all devices are known, since --frequency may come before the --device it
  // refers to.
  std::vector<std::pair<std::uint32_t, InputSignal>> inputs;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // The two flags that take no value have to be handled before a value is fetched. They only set
    // a flag: parsing goes on, so a mistake elsewhere on the line still throws.
    if (option == "--help" || option == "-h") {
      line.help = true;
      continue;
    }
    if (option == "--version") {
      line.version = true;
      continue;
    }
    // An unknown option at the very end also arrives here, before its name has been compared,
    // which is why the message names both causes.
    if (i + 1 >= arguments.size()) throw std::invalid_argument("unknown option or missing value: " + option);
    // Steps over the value, so the loop goes on with the next option. Whatever follows is taken as
    // the value, even a text that starts with two dashes.
    const std::string& value = arguments[++i];
    if (option == "--device") {
      line.devices.push_back(parseDevice(value));
    } else if (option == "--frequency") {
      // Only the first colon parts the id from the signal: "0x1A2C:300:50:120" hands "300:50:120"
      // to parseInputSignal in one piece.
      const auto colon = value.find(':');
      if (colon == std::string::npos) throw std::invalid_argument("--frequency is ID:HZ[:SPAN[:PERIOD_S]]");
      inputs.emplace_back(parseUniqueId(value.substr(0, colon)), parseInputSignal(value.substr(colon + 1)));
    } else if (option == "--fault") {
      const auto fields = split(value, ':');
      if (fields.size() < 2) throw std::invalid_argument("--fault is ID:KIND[:N[:M]]");
      // Fields from the third on are the fault's numbers: "0x1A2B:silent-after:40" gives the kind
      // "silent-after" and the list {"40"}. Repeated faults for one device are all kept, in order.
      line.faults.emplace_back(
          parseUniqueId(fields[0]),
          parseFault(fields[1], std::vector<std::string>(fields.begin() + 2, fields.end())));
    } else if (option == "--silent") {
      line.silent.push_back(parseUniqueId(value));
    } else if (option == "--tcp") {
      line.service.tcp = parseLoopbackEndpoint(value);
    } else if (option == "--dir") {
      // Options that hold a single value are simply overwritten when repeated, so the last one
      // counts.
      line.service.directory = value;
    } else if (option == "--timeout-ms") {
      line.service.timeLimit = std::chrono::milliseconds(parseMilliseconds(value, option));
    } else if (option == "--latency-ms") {
      line.service.latency = std::chrono::milliseconds(parseMilliseconds(value, option));
    } else if (option == "--restart-delay-ms") {
      line.service.restartDelay = std::chrono::milliseconds(parseMilliseconds(value, option));
    } else if (option == "--trace") {
      line.service.traceFile = value;
    } else if (option == "--state-dir") {
      line.service.stateDirectory = value;
    } else if (option == "--commands") {
      line.commands = value;
    } else {
      throw std::invalid_argument("unknown option: " + option);
    }
  }
  // Compares the parsed ids, not their text, so 0x1A2B and 6699 count as the same device. The
  // message shows the id in decimal, however it was typed.
  for (std::size_t a = 0; a < line.devices.size(); ++a) {
    for (std::size_t b = a + 1; b < line.devices.size(); ++b) {
      if (line.devices[a].uniqueId == line.devices[b].uniqueId) {
        throw std::invalid_argument("two devices have the unique id " +
                                    std::to_string(line.devices[a].uniqueId));
      }
    }
  }
  for (const auto& [id, input] : inputs) {
    DeviceSpec* named = nullptr;
    // Ids are unique by now, so at most one device matches. The pointer stays valid because
    // line.devices no longer grows.
    for (auto& device : line.devices) named = device.uniqueId == id ? &device : named;
    if (named == nullptr) {
      throw std::invalid_argument("--frequency names no device given with --device: " + std::to_string(id));
    }
    // Runs in the order given, so a later --frequency for the same device replaces an earlier one.
    named->input = input;
  }
  // Stops the program's start with a message when an option refers to an id that no --device
  // defined, instead of leaving the option without effect.
  const auto requireDevice = [&line](std::uint32_t id, const char* option) {
    bool known = false;
    for (const auto& device : line.devices) known = known || device.uniqueId == id;
    if (!known) {
      throw std::invalid_argument(std::string(option) +
                                  " names no device given with --device: " + std::to_string(id));
    }
  };
  for (std::uint32_t id : line.silent) requireDevice(id, "--silent");
  for (const auto& fault : line.faults) requireDevice(fault.first, "--fault");
  return line;
}

}  // namespace sim
