// The frame exchange's I/O on Windows handles, with a file opened as the
// driver's device objects are opened standing in for a meter: a frame is one
// write, a reply one read, and the end of the data reads as a time-out.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "link/handle_io.h"
#include "platform/testing/scratch_folder.h"

namespace {

class WindowsHandleIo : public ::testing::Test {
 protected:
  ardv::Handle Open(const std::string& bytes) {
    const auto path = folder_.path() / "device";
    std::ofstream(path, std::ios::binary) << bytes;
    HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return reinterpret_cast<ardv::Handle>(h);
  }

  platform::fakes::ScratchFolder folder_{"dorvane-handle-io"};
};

TEST_F(WindowsHandleIo, AFrameGoesOutAndTheReplyComesBack) {
  const ardv::Handle device = Open(std::string(9, '\0') + "reply");
  const std::uint8_t request[9] = {0xF0, 1, 2};
  std::uint32_t written = 0;
  EXPECT_TRUE(ardv::WriteFile(device, request, sizeof request, &written));
  EXPECT_EQ(written, 9u);
  std::uint8_t reply[16] = {};
  std::uint32_t read = 99;
  EXPECT_TRUE(ardv::ReadFile(device, reply, sizeof reply, &read));
  EXPECT_EQ(read, 5u);
  EXPECT_EQ(reply[0], 'r');
  EXPECT_TRUE(ardv::ReadFile(device, reply, sizeof reply, &read));
  EXPECT_EQ(read, 0u) << "no more data: a time-out";
  EXPECT_TRUE(ardv::CancelIo(device));
  EXPECT_TRUE(ardv::CloseHandle(device));
  EXPECT_FALSE(ardv::CloseHandle(device)) << "closed once only";
}

TEST_F(WindowsHandleIo, TheFailureValuesAreNoHandles) {
  std::uint8_t bytes[4] = {};
  std::uint32_t count = 7;
  for (ardv::Handle h : {ardv::kClosedHandle, ardv::kInvalidHandle}) {
    EXPECT_FALSE(ardv::WriteFile(h, bytes, sizeof bytes, &count)) << h;
    EXPECT_FALSE(ardv::ReadFile(h, bytes, sizeof bytes, &count)) << h;
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(ardv::CancelIo(h)) << h;
    EXPECT_FALSE(ardv::CloseHandle(h)) << h;
  }
}

}  // namespace
