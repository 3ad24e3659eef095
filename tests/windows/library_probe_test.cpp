// ARDVINTFC.dll and PICBOOT_M.dll as a Windows program meets them: loaded by
// their full path, every function found by its exported name, and called with
// no driver present. A file opened by the test stands in for a device object
// where a call needs an open handle.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shared_library.h"
#include "platform/testing/scratch_folder.h"

namespace {

// One exported function: its plain name and the bytes of its arguments, which
// 32-bit Windows adds to the decorated stdcall name.
struct Export {
  const char* name;
  int argumentBytes;
};

// Every function of each library. A function added to a library's .def file
// is added here too (the test below fails until it is), so that every export
// is proved to load.
const Export kLinkExports[] = {
    {"USB_GetDeviceCount", 0},  {"USB_GetDeviceUniqueID", 4},  {"USB_OpenDevice", 4},
    {"USB_OpenControlFile", 0}, {"USB_GetBootloaderCount", 0}, {"USB_GetBootloaderUniqueID", 4},
};
const Export kBootExports[] = {
    {"OpenPIC", 12},       {"ClosePIC", 4}, {"SendRawData", 12}, {"ReadRawData", 12},
    {"SendGetPacket", 20}, {"ReadPIC", 12}, {"WritePIC", 12},
};

std::string ExportName(const Export& e) {
#ifdef _WIN64
  return e.name;
#else
  return "_" + std::string(e.name) + "@" + std::to_string(e.argumentBytes);
#endif
}

std::filesystem::path OutputFile(const char* name) {
  return std::filesystem::path(DORVANE_OUT_DIR) / name;
}

// The library, loaded as the programs load it: by its full path.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const char* file) : library_(OutputFile(file)) {}
  bool loaded() const { return library_.loaded(); }
  const std::string& error() const { return library_.error(); }

  template <typename Fn>
  Fn Function(const Export& e) const {
    return reinterpret_cast<Fn>(library_.Symbol(ExportName(e).c_str()));
  }

  // The exports that cannot be found, comma separated.
  template <std::size_t N>
  std::string Missing(const Export (&exports)[N]) const {
    std::string missing;
    for (const Export& e : exports)
      if (!library_.Symbol(ExportName(e).c_str())) missing += (missing.empty() ? "" : ", ") + ExportName(e);
    return missing;
  }

 private:
  platform::SharedLibrary library_;
};

// The names in a loaded library's export table, read from its PE headers.
template <std::size_t N>
std::string Unlisted(const char* file, const Export (&listed)[N]) {
  HMODULE module = GetModuleHandleA(file);
  if (!module) return "(not loaded)";
  const auto* base = reinterpret_cast<const std::uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir.Size == 0) return "(no export table)";
  const auto* table = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(base + table->AddressOfNames);
  std::string unlisted;
  for (DWORD i = 0; i < table->NumberOfNames; ++i) {
    const std::string name = reinterpret_cast<const char*>(base + names[i]);
    bool found = false;
    for (const Export& e : listed) found = found || ExportName(e) == name;
    if (!found) unlisted += (unlisted.empty() ? "" : ", ") + name;
  }
  return unlisted;
}

TEST(WindowsLibraries, LoadByFullPathAndExportEveryFunction) {
  LoadedLibrary link("ARDVINTFC.dll");
  ASSERT_TRUE(link.loaded()) << link.error();
  EXPECT_EQ(link.Missing(kLinkExports), "");
  LoadedLibrary boot("PICBOOT_M.dll");
  ASSERT_TRUE(boot.loaded()) << boot.error();
  EXPECT_EQ(boot.Missing(kBootExports), "");
  // Every export is on the lists above, so that every one is proved to load.
  EXPECT_EQ(Unlisted("ARDVINTFC.dll", kLinkExports), "") << "exported but not listed in this test";
  EXPECT_EQ(Unlisted("PICBOOT_M.dll", kBootExports), "") << "exported but not listed in this test";
}

// --- ARDVINTFC without a driver: count 0, ids -1, opens -1 ---------------

using CountFn = std::int32_t(__stdcall*)();
using IdFn = std::int32_t(__stdcall*)(std::int32_t);
using OpenFn = std::intptr_t(__stdcall*)(std::int32_t);
using OpenControlFn = std::intptr_t(__stdcall*)();

TEST(WindowsLinkLibrary, WithoutADriverFindsNothingAndOpensNothing) {
  LoadedLibrary link("ARDVINTFC.dll");
  ASSERT_TRUE(link.loaded()) << link.error();
  const auto count = link.Function<CountFn>(kLinkExports[0]);
  const auto uniqueId = link.Function<IdFn>(kLinkExports[1]);
  const auto open = link.Function<OpenFn>(kLinkExports[2]);
  const auto openControl = link.Function<OpenControlFn>(kLinkExports[3]);
  const auto bootCount = link.Function<CountFn>(kLinkExports[4]);
  const auto bootId = link.Function<IdFn>(kLinkExports[5]);
  ASSERT_TRUE(count && uniqueId && open && openControl && bootCount && bootId);

  EXPECT_EQ(count(), 0);
  for (std::int32_t position : {0, 1, 7, -1}) EXPECT_EQ(uniqueId(position), -1) << position;
  for (std::uint32_t id : {0x1A2Bu, 0x80001234u, 0u, 0xFFFFFFFFu})
    EXPECT_EQ(open(static_cast<std::int32_t>(id)), -1) << std::hex << id;
  EXPECT_EQ(openControl(), -1);
  // No meter is ever listed as in its boot loader without the device service.
  EXPECT_EQ(bootCount(), 0);
  for (std::int32_t position : {0, 1, -1}) EXPECT_EQ(bootId(position), -1) << position;
}

// --- PICBOOT_M -----------------------------------------------------------

// The library's own result codes, as its header gives them.
constexpr std::int16_t kBadHandle = -1, kBadArgument = -2, kNoDevice = -3, kTimedOut = -5, kRefused = -6;

#pragma pack(push, 1)
struct Record {
  std::uint8_t command, length;
  std::uint16_t reserved;
  std::uint32_t address;
  std::uint8_t blockSize, bytesPerAddr;
  std::uint16_t retries;
};
#pragma pack(pop)
static_assert(sizeof(Record) == 12);

struct Bootloader {
  explicit Bootloader(const LoadedLibrary& lib)
      : open(lib.Function<decltype(open)>(kBootExports[0])),
        close(lib.Function<decltype(close)>(kBootExports[1])),
        sendRaw(lib.Function<decltype(sendRaw)>(kBootExports[2])),
        readRaw(lib.Function<decltype(readRaw)>(kBootExports[3])),
        sendGet(lib.Function<decltype(sendGet)>(kBootExports[4])),
        read(lib.Function<decltype(read)>(kBootExports[5])),
        write(lib.Function<decltype(write)>(kBootExports[6])) {}
  bool complete() const { return open && close && sendRaw && readRaw && sendGet && read && write; }

  std::int32_t(__stdcall* open)(std::int32_t, std::int32_t, std::int32_t);
  std::int16_t(__stdcall* close)(std::int32_t);
  std::int16_t(__stdcall* sendRaw)(std::int32_t, const std::uint8_t*, std::int32_t);
  std::int16_t(__stdcall* readRaw)(std::int32_t, std::uint8_t*, std::uint8_t*);
  std::int16_t(__stdcall* sendGet)(std::int32_t, std::uint8_t*, std::int32_t, std::int32_t, std::int32_t);
  std::int16_t(__stdcall* read)(std::int32_t, const Record*, std::uint8_t*);
  std::int16_t(__stdcall* write)(std::int32_t, const Record*, const std::uint8_t*);
};

class WindowsBootloaderLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_.loaded()) << library_.error();
    ASSERT_TRUE(boot.complete());
  }

  // A file with `bytes`, opened the way the library opens a device object,
  // as a handle the library takes.
  std::int32_t FileHandle(const std::vector<std::uint8_t>& bytes) {
    const auto path = folder_.path() / ("device" + std::to_string(++files_));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(h));
  }

  LoadedLibrary library_{"PICBOOT_M.dll"};
  Bootloader boot{library_};
  platform::fakes::ScratchFolder folder_{"dorvane-picboot"};
  int files_ = 0;
};

TEST_F(WindowsBootloaderLibrary, WithoutADriverOpensNeitherSide) {
  for (std::uint32_t id : {0x1A2Bu, 0x80001234u}) {
    EXPECT_EQ(boot.open(static_cast<std::int32_t>(id), 0, 250), kNoDevice) << std::hex << id;
    EXPECT_EQ(boot.open(static_cast<std::int32_t>(id), 0, 150), kNoDevice) << std::hex << id;
  }
  for (std::int32_t side : {0, 151, 249}) EXPECT_EQ(boot.open(0x1A2B, 0, side), kBadArgument) << side;
}

TEST_F(WindowsBootloaderLibrary, EveryCallOnAHandleNeverOpenedFails) {
  std::uint8_t bytes[257] = {23, 0xA5, 0x5A};
  std::uint8_t gone = 0;
  const Record read{1, 2, 0, 0x3FFFFE, 1, 1, 0};
  const Record write{2, 16, 0, 0x0100, 16, 1, 0};
  for (std::int32_t handle : {0, -1, -3}) {
    EXPECT_EQ(boot.close(handle), kBadHandle) << handle;
    EXPECT_EQ(boot.sendRaw(handle, bytes, 9), kBadHandle) << handle;
    EXPECT_EQ(boot.readRaw(handle, bytes, &gone), kBadHandle) << handle;
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(boot.sendGet(handle, bytes, 5, 255, 1), kBadHandle) << handle;
    EXPECT_EQ(boot.read(handle, &read, bytes), kBadHandle) << handle;
    EXPECT_EQ(boot.write(handle, &write, bytes), kBadHandle) << handle;
  }
}

TEST_F(WindowsBootloaderLibrary, ClosesAnOpenHandleOnceOnly) {
  const std::int32_t handle = FileHandle({});
  EXPECT_EQ(boot.close(handle), 1);
  EXPECT_EQ(boot.close(handle), kBadHandle);
  std::uint8_t bytes[9] = {23};
  EXPECT_EQ(boot.sendRaw(handle, bytes, 9), kBadHandle) << "a closed handle";
}

// The file holds 5 bytes that the packet overwrites, then the answer that the
// following read finds: one write and one read through the system, as with
// the driver.
TEST_F(WindowsBootloaderLibrary, APacketIsOneWriteAndItsAnswerOneRead) {
  std::vector<std::uint8_t> file(5, 0);
  file.insert(file.end(), {6, 1, 0x02, 0x00, 0x30, 0x19});
  const std::int32_t handle = FileHandle(file);
  std::uint8_t packet[255] = {6, 1, 0x02, 0x00, 0x30};
  EXPECT_EQ(boot.sendGet(handle, packet, 5, 255, 1), 6);
  EXPECT_EQ(packet[5], 0x19);
  EXPECT_EQ(boot.close(handle), 1);

  const std::int32_t refusing = FileHandle({0, 0, 0, 0, 0, 0, 7 | 0x80});
  std::uint8_t config[255] = {7, 1, 0x02, 0x00, 0x30, 0x19};
  EXPECT_EQ(boot.sendGet(refusing, config, 6, 255, 3), kRefused);
  EXPECT_EQ(boot.close(refusing), 1);
}

TEST_F(WindowsBootloaderLibrary, SilenceIsRetriedThenReportedAsTimeOut) {
  const std::int32_t handle = FileHandle({});  // every read finds the end: 0 bytes
  std::uint8_t packet[255] = {3, 1, 0x00, 0x02, 0x00};
  EXPECT_EQ(boot.sendGet(handle, packet, 5, 255, 2), kTimedOut);
  EXPECT_EQ(boot.close(handle), 1);
  const auto written = platform::fakes::ReadAll(folder_.path() / "device1");
  EXPECT_EQ(written.size(), 15u) << "the packet went out three times";
}

TEST_F(WindowsBootloaderLibrary, RawDataGoesOutAndComesBackUntouched) {
  const std::int32_t handle = FileHandle({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x42});
  const std::uint8_t command[9] = {23, 0xA5, 0x5A};
  EXPECT_EQ(boot.sendRaw(handle, command, 9), 9);
  std::uint8_t buffer[257] = {};
  std::uint8_t gone = 7;
  EXPECT_EQ(boot.readRaw(handle, buffer, &gone), 2);
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(buffer[0], 0x41);
  EXPECT_EQ(boot.readRaw(handle, buffer, &gone), 0) << "nothing more: a time-out";
  EXPECT_EQ(boot.sendRaw(handle, command, 0), kBadArgument);
  EXPECT_EQ(boot.sendRaw(handle, nullptr, 9), kBadArgument);
  EXPECT_EQ(boot.close(handle), 1);
}

}  // namespace
