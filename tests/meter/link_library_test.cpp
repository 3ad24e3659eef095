// Binding the link library: by full path from one folder, at the first call;
// whatever is missing answers as an absent driver and is said once.
#include "meter/link_library.h"
#include "platform/program_folder.h"

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// The calls are made twice because the first may trigger the loading; the second round must give
// the same answers from a failure already known. Counts are 0, identifiers -1 and handles
// kInvalidHandle.
void ExpectAbsentDriver(meter::LinkLibrary& link) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(link.USB_GetDeviceCount(), 0);
    EXPECT_EQ(link.USB_GetDeviceUniqueID(0), -1);
    EXPECT_EQ(link.USB_OpenDevice(0x1A2B), ardv::kInvalidHandle);
    EXPECT_EQ(link.USB_OpenControlFile(), ardv::kInvalidHandle);
    EXPECT_EQ(link.USB_GetBootloaderCount(), 0);
    EXPECT_EQ(link.USB_GetBootloaderUniqueID(0), -1);
  }
}

// Counts line ends, so a message without a final newline would count as none.
int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(LoadedLinkLibrary, AMissingLibraryIsAnAbsentDriverSaidOnce) {
  std::ostringstream said;
  // Constructing the object must not touch the library, so the stream is still empty until the
  // first call below.
  meter::LoadedLinkLibrary link(DORVANE_SOURCE_DIR "/no-such-folder", said);
  EXPECT_EQ(said.str(), "") << "loaded before the first call";
  ExpectAbsentDriver(link);
  EXPECT_EQ(Lines(said.str()), 1) << said.str();
  EXPECT_NE(said.str().find("libARDVINTFC.so"), std::string::npos);
}

TEST(LoadedLinkLibrary, MissingEntryPointsAnswerAsAnAbsentDriverSaidOnce) {
  std::ostringstream said;
  meter::LoadedLinkLibrary link(PARTIAL_LINK_DIR, said);
  // 42 can only come from the loaded library, as the fallback count is 0. Each missing entry falls
  // back on its own and leaves this one working.
  EXPECT_EQ(link.USB_GetDeviceCount(), 42);  // the one entry it has
  EXPECT_EQ(link.USB_GetDeviceUniqueID(0), -1);
  EXPECT_EQ(link.USB_OpenDevice(1), ardv::kInvalidHandle);
  EXPECT_EQ(link.USB_OpenControlFile(), ardv::kInvalidHandle);
  EXPECT_EQ(link.USB_OpenDevice(1), ardv::kInvalidHandle);
  EXPECT_EQ(link.USB_GetBootloaderCount(), 0) << "a library without the listing lists none";
  EXPECT_EQ(Lines(said.str()), 1) << said.str();
  // The bootloader entries are optional: their absence gives 0 but is not named in the message,
  // unlike that of USB_OpenDevice.
  EXPECT_EQ(said.str().find("Bootloader"), std::string::npos) << said.str();
  EXPECT_NE(said.str().find("USB_OpenDevice"), std::string::npos);
}

// The running program is the test binary itself, so its folder must equal the build's
// TESTS_BIN_DIR, character for character.
TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
  EXPECT_EQ(platform::ProgramFolder().string(), TESTS_BIN_DIR);
}

}  // namespace
