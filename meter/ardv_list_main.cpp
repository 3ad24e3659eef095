// ardv-list: lists the attached devices as the device list shows them, through
// the link library beside this program. For checking a device service by hand.
#include <cstdio>
#include <iostream>

#include "meter/device_scan.h"
#include "meter/link_library.h"
#include "meter/multiusb.h"
#include "platform/program_folder.h"
#include "platform/utf8_path.h"

namespace {
// The scan shows no message; anything else would go to standard error.
class ConsolePrompter : public platform::Prompter {
 public:
  platform::Answer show(const platform::Message& message) override {
    std::cerr << message.caption << ": " << message.text << '\n';
    return platform::Answer::Ok;
  }
  std::optional<std::string> openFile(const platform::FileDialog&) override { return std::nullopt; }
  std::optional<std::string> saveFile(const platform::FileDialog&) override { return std::nullopt; }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::cerr << "usage: " << argv[0] << "\n  lists the devices that answer, one per line: "
              << "<unique id in hex> <unique id in decimal> <product and version>,\n"
              << "  then the devices left in their boot loader\n";
    return 2;
  }
  meter::SessionState session;
  ConsolePrompter prompter;
  meter::LoadedLinkLibrary link(platform::Utf8FromPath(platform::ProgramFolder()));
  meter::Multiusb usb(session, prompter, nullptr, link);
  const auto count = link.USB_GetDeviceCount();
  const auto list = meter::ScanDevices(session, usb, link);
  for (const auto& line : list.lines)
    std::printf("%08X %d %s\n", static_cast<unsigned>(line.uniqueId), line.uniqueId, line.text.c_str());
  for (const auto& line : list.bootloaders)
    std::printf("%08X %d %s\n", static_cast<unsigned>(line.uniqueId), line.uniqueId, line.text.c_str());
  std::printf("%zu of %d device(s) answered\n", list.lines.size(), count);
  if (!list.bootloaders.empty()) std::printf("%zu device(s) in boot loader\n", list.bootloaders.size());
  return 0;
}
