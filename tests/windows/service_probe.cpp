// A Windows program that reaches the simulated meters through the test
// ARDVINTFC.dll beside it (the device service's TCP stream form, named by
// ARDV_SERVICE and ARDV_TOKEN_FILE): lists the devices and asks each for its
// version, as the device list does, printing one line per device. Exit status
// 0 when at least one device is listed and every one answered; 1 otherwise.
#include <cstdint>
#include <cstdio>
#include <string>

#include "link/handle_io.h"
#include "platform/program_folder.h"
#include "platform/shared_library.h"

namespace {

using CountFn = std::int32_t(__stdcall*)();
using IdFn = std::int32_t(__stdcall*)(std::int32_t);
using OpenFn = std::intptr_t(__stdcall*)(std::int32_t);

std::string Name(const char* plain, int argumentBytes) {
#ifdef _WIN64
  (void)argumentBytes;
  return plain;
#else
  return "_" + std::string(plain) + "@" + std::to_string(argumentBytes);
#endif
}

// The version request, written on one handle and read back on another, as
// the frame exchange does: the reply's bytes, or none.
std::string AskVersion(OpenFn open, std::int32_t id, bool* answered) {
  const ardv::Handle write = open(id);
  const ardv::Handle read = open(id);
  std::string text;
  *answered = false;
  if (write != ardv::kInvalidHandle && read != ardv::kInvalidHandle) {
    const std::uint8_t request[9] = {0xF0};
    std::uint8_t reply[5] = {};
    std::uint32_t n = 0;
    if (ardv::WriteFile(write, request, sizeof request, &n) &&
        ardv::ReadFile(read, reply, sizeof reply, &n) && n == sizeof reply) {
      char line[96];
      std::snprintf(line, sizeof line, "version reply %02X %02X %02X %02X %02X: type %u, version %u.%u%u",
                    reply[0], reply[1], reply[2], reply[3], reply[4], reply[2], reply[1], reply[4], reply[3]);
      text = line;
      *answered = true;
    } else {
      text = "no version reply";
    }
  } else {
    text = "cannot be opened";
  }
  ardv::CloseHandle(write);
  ardv::CloseHandle(read);
  return text;
}

}  // namespace

int main() {
  platform::SharedLibrary link(platform::ProgramFolder() / "ARDVINTFC.dll");
  if (!link.loaded()) {
    std::fprintf(stderr, "ARDVINTFC.dll: %s\n", link.error().c_str());
    return 1;
  }
  std::string missing;
  CountFn count = nullptr;
  IdFn uniqueId = nullptr;
  OpenFn open = nullptr;
  link.Bind(count, Name("USB_GetDeviceCount", 0).c_str(), missing);
  link.Bind(uniqueId, Name("USB_GetDeviceUniqueID", 4).c_str(), missing);
  link.Bind(open, Name("USB_OpenDevice", 4).c_str(), missing);
  if (!missing.empty()) {
    std::fprintf(stderr, "ARDVINTFC.dll lacks %s\n", missing.c_str());
    return 1;
  }
  const std::int32_t devices = count();
  std::printf("%d device(s)\n", devices);
  bool allAnswered = devices > 0;
  for (std::int32_t position = 0; position < devices; ++position) {
    const std::int32_t id = uniqueId(position);
    bool answered = false;
    const std::string version = AskVersion(open, id, &answered);
    std::printf("  %08X: %s\n", static_cast<unsigned>(id), version.c_str());
    allAnswered = allAnswered && answered;
  }
  std::fflush(stdout);
  return allAnswered ? 0 : 1;
}
