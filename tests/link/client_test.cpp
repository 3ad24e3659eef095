// The device-service client on its own: where it looks for the service, which
// directories it trusts, and that no misbehaving service can hang it.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "link/device_dir.h"
#include "link/handle_io.h"
#include "link/object_name.h"
#include "link/service_client.h"
#include "tests/link/scratch_dir.h"
#include "tests/link/scripted_service.h"

namespace {

using ardv::testing::Bytes;
using ardv::testing::ScratchDeviceDir;
using ardv::testing::ScriptedService;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::string DirPath() {
  // A false return becomes a text that no case expects, so a path that does not fit shows up as a
  // plain mismatch and the unfilled buffer is never read.
  char path[256];
  return ardv::DeviceDirPath(path, sizeof path) ? path : "<does not fit>";
}

// A null pointer means the variable is unset and "" means it is set but empty; the cases need
// both, because the lookup must treat them alike.
struct EnvCase {
  const char* deviceDir;
  const char* runtimeDir;
  std::string expected;
};

TEST(DeviceDir, FirstThatAppliesWins) {
  const std::string tmp = "/tmp/ardv-" + std::to_string(getuid());
  // ARDV_DEVICE_DIR is taken as it stands, while XDG_RUNTIME_DIR gets "/ardv" appended: with ""
  // and "/run/user/7" the empty first variable is passed over and the result is
  // "/run/user/7/ardv". With neither usable, the path under /tmp carries the user id.
  for (const auto& c :
       {EnvCase{"/srv/dev", "/run/user/7", "/srv/dev"}, EnvCase{nullptr, "/run/user/7", "/run/user/7/ardv"},
        EnvCase{"", "/run/user/7", "/run/user/7/ardv"}, EnvCase{nullptr, nullptr, tmp},
        EnvCase{nullptr, "", tmp}}) {
    // Both variables are set or unset in each round, since a value left by the round before would
    // otherwise decide this one.
    c.deviceDir ? setenv("ARDV_DEVICE_DIR", c.deviceDir, 1) : unsetenv("ARDV_DEVICE_DIR");
    c.runtimeDir ? setenv("XDG_RUNTIME_DIR", c.runtimeDir, 1) : unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(DirPath(), c.expected) << (c.deviceDir ? c.deviceDir : "-") << " "
                                     << (c.runtimeDir ? c.runtimeDir : "-");
  }
}

TEST(DeviceDir, TrustsOnlyAPrivateDirectoryOfTheUser) {
  ScratchDeviceDir dir;
  const char* path = dir.path().c_str();
  EXPECT_TRUE(ardv::IsTrustedDir(path));
  // Each mode has a write bit for somebody else: 0770 for the group, 0702 for others alone, 0722
  // and 0777 for both. chmod is not subject to the umask, so the directory gets exactly these
  // bits.
  for (mode_t mode : {0770, 0702, 0722, 0777}) {
    chmod(path, mode);
    EXPECT_FALSE(ardv::IsTrustedDir(path)) << std::oct << mode;
  }
  chmod(path, 0755);  // readable by others is fine, writable is not
  EXPECT_TRUE(ardv::IsTrustedDir(path));
  EXPECT_FALSE(ardv::IsTrustedDir((dir.path() / "missing").c_str()));
  // The file belongs to the user and has mode 0600, so only its not being a directory can get it
  // refused.
  int file = open((dir.path() / "file").c_str(), O_CREAT | O_WRONLY, 0600);
  close(file);
  EXPECT_FALSE(ardv::IsTrustedDir((dir.path() / "file").c_str()));
}

TEST(DeviceDir, RefusesADirectoryOfAnotherUser) {
  // Giving a directory away takes root's rights, so only a run as root can make its own example;
  // other runs need a directory that already belongs to someone else.
  if (getuid() == 0) {
    ScratchDeviceDir dir;
    ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
    EXPECT_FALSE(ardv::IsTrustedDir(dir.path().c_str()));
  } else {
    EXPECT_FALSE(ardv::IsTrustedDir("/"));  // root's
  }
}

TEST(ObjectSocketPath, MapsWindowsNamesAndRefusesAnythingElse) {
  ScratchDeviceDir dir;
  char path[256];
  ASSERT_TRUE(ardv::ObjectSocketPath("\\\\.\\ARDV_DEV_00001A2B", path, sizeof path));
  EXPECT_EQ(std::string(path), (dir.path() / "ARDV_DEV_00001A2B").string());
  ASSERT_TRUE(ardv::ObjectSocketPath("ARDVUSBCTRL", path, sizeof path));
  EXPECT_EQ(std::string(path), (dir.path() / "ARDVUSBCTRL").string());
  // The prefix alone leaves an empty name, and the last entry still holds ".." and a backslash
  // once its prefix is gone. A slash or ".." that got through could lead out of the device
  // directory.
  for (const char* bad : {"", "..", "../ARDVUSBCTRL", "a/b", "\\\\.\\", "ARDV DEV", "\\\\.\\..\\x"})
    EXPECT_FALSE(ardv::ObjectSocketPath(bad, path, sizeof path)) << bad;
  // The name is one that was accepted above; only the directory's mode has changed, so the mapping
  // itself must include the trust check.
  chmod(dir.path().c_str(), 0777);
  EXPECT_FALSE(ardv::ObjectSocketPath("ARDVUSBCTRL", path, sizeof path));
}

TEST(ObjectName, EightUpperCaseHexDigitsOfTheIdAsUnsigned) {
  struct Case {
    std::int32_t id;
    const char* name;
  };
  // Negative ids print as their 32-bit pattern: -1 gives FFFFFFFF, with no sign and no more than
  // eight digits.
  for (auto c : {Case{0x1A2B, "\\\\.\\ARDV_DEV_00001A2B"}, Case{0, "\\\\.\\ARDV_DEV_00000000"},
                 Case{static_cast<std::int32_t>(0x80000001u), "\\\\.\\ARDV_DEV_80000001"},
                 Case{-1, "\\\\.\\ARDV_DEV_FFFFFFFF"}, Case{0x7FFFFFFF, "\\\\.\\ARDV_DEV_7FFFFFFF"}}) {
    // The function is given no size, so the caller must provide the full ARDV_NAME_BUFFER.
    char name[ARDV_NAME_BUFFER];
    ArdvDeviceObjectName(c.id, name);
    EXPECT_STREQ(name, c.name);
  }
}

TEST(IoTimeout, WholeMillisecondsOrTheDefault) {
  struct Case {
    const char* text;
    int ms;
  };
  // A value counts only if the whole text is a positive number that fits: "12x" is not read as 12,
  // and "99999999999", too large for a 32-bit int, gives 2000 and not a truncated number.
  for (auto c : {Case{nullptr, 2000}, Case{"150", 150}, Case{"1", 1}, Case{"", 2000}, Case{"0", 2000},
                 Case{"-5", 2000}, Case{"abc", 2000}, Case{"12x", 2000}, Case{"99999999999", 2000}}) {
    c.text ? setenv("ARDV_IO_TIMEOUT_MS", c.text, 1) : unsetenv("ARDV_IO_TIMEOUT_MS");
    EXPECT_EQ(ardv::IoTimeoutMs(), c.ms) << (c.text ? c.text : "unset");
  }
  unsetenv("ARDV_IO_TIMEOUT_MS");
}

// Handle 0 means "closed" to the frame exchange: calls on it, or on -1, fail
// and never touch the process's standard streams.
TEST(HandleIo, ClosedAndInvalidHandlesFailWithoutEffect) {
  std::uint8_t byte = 0;
  // The count starts at 7 so that the zero checked below must have been written by the failing
  // call; it is set back to 7 before the read for the same reason.
  std::uint32_t n = 7;
  // 1 and 2 are normally open descriptors, so a plain write or close on them would succeed; they
  // have to be refused for their number.
  for (ardv::Handle h :
       {ardv::kClosedHandle, ardv::kInvalidHandle, ardv::Handle{1}, ardv::Handle{2}, ardv::Handle{999}}) {
    EXPECT_FALSE(ardv::WriteFile(h, &byte, 1, &n));
    EXPECT_EQ(n, 0u);
    n = 7;
    EXPECT_FALSE(ardv::ReadFile(h, &byte, 1, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(ardv::CancelIo(h));
    EXPECT_FALSE(ardv::CloseHandle(h));
  }
  // F_GETFD fails on a closed descriptor, so this shows that closing handle 0 did not close
  // standard input.
  EXPECT_NE(fcntl(0, F_GETFD), -1);
}

class MisbehavingService : public ::testing::Test {
 protected:
  // 100 ms keeps the tests short and lies far below the 2000 ms default, so the upper bounds below
  // also show that the variable is obeyed.
  void SetUp() override { setenv("ARDV_IO_TIMEOUT_MS", "100", 1); }
  void TearDown() override { unsetenv("ARDV_IO_TIMEOUT_MS"); }

  // Returns how long `fn` took.
  template <class Fn>
  static milliseconds Timed(Fn fn) {
    auto start = steady_clock::now();
    fn();
    return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
  }

  ScratchDeviceDir dir_;
};

TEST_F(MisbehavingService, ASilentServiceCostsTheClientTimeLimitAndNoMore) {
  ScriptedService hung(dir_.path() / "ARDV_DEV_00000001", [](const Bytes&) { return std::nullopt; });
  ardv::Handle h = ardv::OpenDeviceObject("\\\\.\\ARDV_DEV_00000001");
  ASSERT_GE(h, 3);
  std::uint8_t buffer[5] = {9, 9, 9, 9, 9};
  std::uint32_t read = 7;
  // A read that times out succeeds with zero bytes, whereas the write further down fails: it too
  // waits for an answer packet, and without one the frame does not count as written.
  auto took = Timed([&] { EXPECT_TRUE(ardv::ReadFile(h, buffer, 5, &read)); });
  EXPECT_EQ(read, 0u);
  EXPECT_GE(took, milliseconds(100));
  EXPECT_LT(took, milliseconds(2000));
  std::uint32_t written = 7;
  took = Timed([&] { EXPECT_FALSE(ardv::WriteFile(h, buffer, 5, &written)); });
  EXPECT_EQ(written, 0u);
  EXPECT_LT(took, milliseconds(2000));
  EXPECT_TRUE(ardv::CloseHandle(h));
}

TEST_F(MisbehavingService, ALateAnswerIsNeverTakenForTheNextOne) {
  // The script changes this on the service's thread. It is declared before the service, whose
  // destructor joins that thread, so it outlives its last use.
  int reads = 0;
  ScriptedService late(dir_.path() / "ARDV_DEV_00000001", [&](const Bytes&) -> std::optional<Bytes> {
    if (++reads == 1) std::this_thread::sleep_for(milliseconds(250));  // past the client's limit
    return Bytes{'r', 0xAA, static_cast<std::uint8_t>(reads)};
  });
  ardv::Handle h = ardv::OpenDeviceObject("ARDV_DEV_00000001");
  std::uint8_t buffer[2] = {};
  std::uint32_t read = 7;
  ardv::ReadFile(h, buffer, 2, &read);
  EXPECT_EQ(read, 0u);
  // The first read gives up after about 100 ms and this wait ends at about 300 ms, after the
  // answer sent at 250 ms. A stale answer would put 1 in buffer[1], a fresh one 2; neither may be
  // delivered on this handle.
  std::this_thread::sleep_for(milliseconds(200));  // the late answer is there now
  ardv::ReadFile(h, buffer, 2, &read);
  EXPECT_EQ(read, 0u) << "took a stale reply: " << int(buffer[1]);
  ardv::CloseHandle(h);
}

TEST_F(MisbehavingService, AServiceThatNeverAcceptsCannotHangAnOpen) {
  ScriptedService stuck(
      dir_.path() / "ARDVUSBCTRL", [](const Bytes&) { return std::nullopt; }, false);
  // Fill the listener's backlog so that the next connect would block.
  std::vector<int> queued;
  // The sockets are non-blocking, so a connect to a full backlog fails at once and ends the loop;
  // 64 is only an upper limit.
  for (int i = 0; i < 64; ++i) {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (dir_.path() / "ARDVUSBCTRL").c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      break;
    }
    queued.push_back(fd);
  }
  ardv::Handle h = 0;
  auto took = Timed([&] { h = ardv::OpenDeviceObject("ARDVUSBCTRL"); });
  EXPECT_EQ(h, ardv::kInvalidHandle);
  EXPECT_LT(took, milliseconds(2000));
  for (int fd : queued) close(fd);
}

TEST_F(MisbehavingService, ControlAnswersThatAreRefusedOrMalformedFail) {
  struct Case {
    Bytes answer;
    bool ok;
  };
  for (const auto& c : {Case{{0, 0, 0, 0, 5, 0, 0, 0}, true}, Case{{1, 0, 0, 0, 5, 0, 0, 0}, false},
                        Case{{0, 0, 0, 0, 5}, false}, Case{{0, 0, 0, 0, 5, 0, 0, 0, 0}, false}}) {
    // Each round binds the same path again, which works because the previous service's destructor
    // removed its socket file.
    ScriptedService control(dir_.path() / "ARDVUSBCTRL", [&](const Bytes&) { return c.answer; });
    ardv::Handle h = ardv::OpenDeviceObject("ARDVUSBCTRL");
    std::uint8_t in[4] = {}, out[4] = {};
    // An answer is four status bytes and then the output, here 4 + 4 = 8 bytes. A status of 1 is a
    // refusal, and answers of 5 or 9 bytes fail although their status is zero.
    EXPECT_EQ(ardv::DeviceIoControl(h, 0x220000, in, out), c.ok) << c.answer.size();
    if (c.ok) {
      EXPECT_EQ(out[0], 5);
    }
    ardv::CloseHandle(h);
  }
}

TEST_F(MisbehavingService, RequestsGoOutAsTheProtocolSays) {
  ScriptedService device(dir_.path() / "ARDV_DEV_00000001", [](const Bytes& request) -> std::optional<Bytes> {
    if (request[0] == 'W') return Bytes{'w', 9, 0, 0, 0};
    return Bytes{'r', 1, 2, 3, 4, 5, 6};  // more than asked: cut to the read's length
  });
  ardv::Handle h = ardv::OpenDeviceObject("ARDV_DEV_00000001");
  const std::uint8_t frame[9] = {0xF0};
  std::uint32_t n = 0;
  EXPECT_TRUE(ardv::WriteFile(h, frame, 9, &n));
  EXPECT_EQ(n, 9u);
  std::uint8_t buffer[3] = {};
  EXPECT_TRUE(ardv::ReadFile(h, buffer, 3, &n));
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(buffer[2], 3);
  // The service records a packet before it answers, so both requests are in the list once the read
  // has returned.
  auto requests = device.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], (Bytes{'W', 0xF0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The length follows the letter as four bytes, lowest first: 3 becomes 3, 0, 0, 0.
  EXPECT_EQ(requests[1], (Bytes{'R', 3, 0, 0, 0}));
  ardv::CloseHandle(h);
}

TEST_F(MisbehavingService, AHandleIsNeverZeroEvenWithStandardInputClosed) {
  ScriptedService control(dir_.path() / "ARDVUSBCTRL", [](const Bytes&) { return std::nullopt; });
  int savedStdin = dup(0);
  // The system hands out the lowest free descriptor, so with 0 free the client's socket could
  // become 0, which the frame exchange takes for a closed handle.
  close(0);
  ardv::Handle h = ardv::OpenDeviceObject("ARDVUSBCTRL");
  dup2(savedStdin, 0);
  close(savedStdin);
  EXPECT_GE(h, 3);
  ardv::CloseHandle(h);
}

}  // namespace
