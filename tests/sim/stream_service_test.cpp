// The stream form of the device service (TCP on a loopback address): the
// token that opens an object, the refusals that serve nothing, the same
// objects and one pending reply shared with the Unix sockets, and the
// loopback-only rule.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <fstream>

#include "raw_client.h"
#include "sim/command_line.h"
#include "sim/service.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

// Each StreamService test starts a service with two devices on a TCP port the system picks, reads
// the token it wrote, and talks to it through TcpClient. Every packet travels behind a four-byte
// length. The first packet must name an object and carry the token; after that, 'W' and 'R'
// packets write and read a device, while the control device takes a code and an argument. The
// refusal tests check both the status and the end of the connection. The address test at the end
// does without the fixture.
constexpr std::uint32_t kMeter = 0x1A2B;
constexpr std::uint32_t kOther = 0x80000001;
const Bytes kVersionRequest{0xF0, 0, 0, 0, 0, 0, 0, 0, 0};
// The last three bytes are the 13, 1 and 6 of the DeviceSpec that SetUp gives kMeter, so the two
// have to change together.
const Bytes kVersionReply{0xF0, 1, 13, 1, 6};

// A TCP client that speaks the stream form's framing by hand.
class TcpClient {
 public:
  explicit TcpClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    timeval limit{5, 0};  // a hung service fails the test instead of hanging it
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The result is only kept here, because a fatal gtest assertion cannot be used in a
    // constructor; tests ask connected() instead.
    connected_ = ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  bool connected() const { return connected_; }

  bool sendRaw(const Bytes& bytes) {
    // Without MSG_NOSIGNAL, sending on a connection the service has closed would raise SIGPIPE and
    // kill the whole test program. A partly sent buffer counts as a failure.
    return ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  bool send(const Bytes& packet) {
    Bytes framed;
    // The length leaves out its own four bytes: a nine-byte frame behind its 'W' is announced as
    // 10.
    putU32(framed, static_cast<std::uint32_t>(packet.size()));
    framed.insert(framed.end(), packet.begin(), packet.end());
    return sendRaw(framed);
  }
  // The next packet; nothing when the connection ended (or nothing came).
  std::optional<Bytes> receive() {
    Bytes length(4);
    if (!receiveExactly(length)) return std::nullopt;
    Bytes packet(u32(length, 0));
    if (!receiveExactly(packet)) return std::nullopt;
    return packet;
  }
  std::optional<Bytes> exchange(const Bytes& packet) {
    if (!send(packet)) return std::nullopt;
    return receive();
  }
  // The status of the open request: 'o' | u32.
  std::optional<std::uint32_t> open(const std::string& token, const std::string& name) {
    // The packet is 'O', the token, a zero byte and the name. The zero marks where the token
    // stops, and the name runs to the end of the packet, so an empty token puts the zero right
    // after 'O'.
    Bytes packet{'O'};
    packet.insert(packet.end(), token.begin(), token.end());
    packet.push_back(0);
    packet.insert(packet.end(), name.begin(), name.end());
    const auto answer = exchange(packet);
    // An answer of another shape, or none, gives nullopt, which equals neither 0 nor 1. A lost
    // connection therefore cannot pass for a refusal.
    if (!answer || answer->size() != 5 || (*answer)[0] != 'o') return std::nullopt;
    return u32(*answer, 1);
  }
  // True when the service ended the connection (a read finds its end).
  bool ended() {
    std::uint8_t byte;
    // Only an orderly end makes recv return 0. A waiting byte gives 1 and is consumed, and five
    // silent seconds give -1, so answers must be read before this is called.
    return ::recv(fd_.get(), &byte, 1, 0) == 0;
  }

  static void putU32(Bytes& b, std::uint32_t v) {
    // Low byte first: 0x220000 goes out as 00 00 22 00.
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(v >> s));
  }
  static std::uint32_t u32(const Bytes& b, std::size_t at) {
    // The top byte is widened before its shift, since 0x80 << 24 does not fit a signed int. The
    // bytes 01 00 00 80 give 0x80000001.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
  }

 private:
  bool receiveExactly(Bytes& into) {
    std::size_t got = 0;
    while (got < into.size()) {
      // TCP may deliver a packet in pieces, so this reads on until the buffer is full. The end of
      // the connection, an error or the time limit gives up, and what had arrived is dropped.
      const ssize_t n = ::recv(fd_.get(), into.data() + got, into.size() - got, 0);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }
  Fd fd_;
  bool connected_ = false;
};

Bytes writePacket(const Bytes& frame) {
  Bytes packet{'W'};
  packet.insert(packet.end(), frame.begin(), frame.end());
  return packet;
}

Bytes readPacket(std::uint32_t limit) {
  Bytes packet{'R'};
  TcpClient::putU32(packet, limit);
  return packet;
}

class StreamService : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceOptions options;
    options.directory = dir.path() / "ardv";
    // Short, because a read with nothing pending waits for this time-out before it is answered.
    options.timeLimit = 20ms;
    options.restartDelay = 5ms;
    options.keepTrace = true;
    // Port 0 lets the system choose a free port, so runs side by side do not collide; tcpPort()
    // gives the real one after start().
    options.tcp = LoopbackEndpoint{"127.0.0.1", 0};
    service = std::make_unique<Service>(options);
    service->addDevice(DeviceSpec{kMeter, 13, {1, 6, 1}});
    service->addDevice(DeviceSpec{kOther, 5, {2, 1, 0}});
    service->start();
    ASSERT_NE(service->tcpPort(), 0);
    // Read only after start(), which draws a new token each time. A test that restarts the service
    // must read the file again.
    std::ifstream(service->tokenFile()) >> token;
  }
  TcpClient client() { return TcpClient(service->tcpPort()); }

  // Declared before the service so that it is destroyed after it: the service still has its
  // directory while it shuts down.
  testing::TempDir dir;
  std::unique_ptr<Service> service;
  std::string token;
};

TEST_F(StreamService, TokenAndPortFilesAreTheUsersAloneAndGoAtStop) {
  struct stat info {};
  ASSERT_EQ(::stat(service->tokenFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(token.size(), 32u) << "128 bits as hex";
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
  std::string port;
  std::ifstream(service->directory() / "ARDV_TCP_PORT") >> port;
  EXPECT_EQ(port, std::to_string(service->tcpPort()));

  service->stop();
  EXPECT_FALSE(std::filesystem::exists(service->tokenFile()));
  EXPECT_FALSE(std::filesystem::exists(service->directory() / "ARDV_TCP_PORT"));
}

TEST_F(StreamService, EachStartDrawsAFreshToken) {
  const std::string first = token;
  service->stop();
  service->start();
  std::string second;
  std::ifstream(service->tokenFile()) >> second;
  EXPECT_NE(second, first);
  TcpClient c = client();
  EXPECT_EQ(c.open(first, "ARDVUSBCTRL"), 1u) << "the token of an earlier run opens nothing";
}

// Every refused connection gets a failure status and then its end: nothing
// of a device is served on it.
TEST_F(StreamService, AConnectionWithoutTheRightTokenIsRefusedAndClosed) {
  std::string wrong = token;
  // Changes one digit to another valid one, so length and alphabet stay right and only the value
  // is wrong.
  wrong[5] = wrong[5] == '0' ? '1' : '0';
  // The first four cases spoil the token and keep a name that would open; the last four keep the
  // right token and spoil the name. Each check is thus met on its own.
  const struct {
    const char* what;
    std::string token;
    std::string name;
  } cases[] = {
      {"no token", "", "ARDVUSBCTRL"},
      {"a wrong token", wrong, "ARDV_DEV_00001A2B"},
      {"a token cut short", token.substr(0, 31), "ARDVUSBCTRL"},
      {"the token and more", token + "0", "ARDVUSBCTRL"},
      {"an unknown device", token, "ARDV_DEV_00001A2C"},
      {"a device not in its bootloader", token, "ARDV_BOOT_00001A2B"},
      {"lower-case digits", token, "ARDV_DEV_00001a2b"},
      {"a socket-path trick", token, "../ARDVUSBCTRL"},
  };
  for (const auto& c : cases) {
    TcpClient tcp = client();
    ASSERT_TRUE(tcp.connected());
    EXPECT_EQ(tcp.open(c.token, c.name), 1u) << c.what;
    EXPECT_TRUE(tcp.ended()) << c.what;
  }
  // Requests instead of the open packet are no way around it.
  TcpClient writer = client();
  const auto answer = writer.exchange(writePacket(kVersionRequest));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, (Bytes{'o', 1, 0, 0, 0}));
  EXPECT_TRUE(writer.ended());
  TcpClient controller = client();
  Bytes count;
  TcpClient::putU32(count, 0x220000);
  TcpClient::putU32(count, 0);
  EXPECT_EQ(controller.exchange(count), (Bytes{'o', 1, 0, 0, 0}));
  EXPECT_TRUE(controller.ended());

  const auto trace = service->trace();
  // gtest evaluates the streamed message only when the check fails, so front() is not called on an
  // empty trace.
  EXPECT_TRUE(trace.empty()) << "no refused connection reached an object: " << trace.front();
}

TEST_F(StreamService, TheControlDeviceListsTheDevicesAsOnTheSocket) {
  TcpClient tcp = client();
  ASSERT_EQ(tcp.open(token, "ARDVUSBCTRL"), 0u);
  Bytes request;
  TcpClient::putU32(request, 0x220000);
  TcpClient::putU32(request, 0);
  // Two numbers come back: status 0, then the count of 2 devices.
  EXPECT_EQ(tcp.exchange(request), (Bytes{0, 0, 0, 0, 2, 0, 0, 0}));
  request.clear();
  TcpClient::putU32(request, 0x220004);
  TcpClient::putU32(request, 1);
  // Positions count from zero, so position 1 is kOther, 0x80000001, with its low byte first.
  EXPECT_EQ(tcp.exchange(request), (Bytes{0, 0, 0, 0, 0x01, 0, 0, 0x80}));
}

TEST_F(StreamService, AWriteOverTcpIsAnsweredOnTheSocketAndBack) {
  TcpClient tcp = client();
  ASSERT_EQ(tcp.open(token, "ARDV_DEV_00001A2B"), 0u);
  // The 9 counts the bytes of the frame, without the 'W' in front of it.
  EXPECT_EQ(tcp.exchange(writePacket(kVersionRequest)), (Bytes{'w', 9, 0, 0, 0}));
  testing::RawClient socket(service->socketPath(kMeter, DeviceState::Firmware));
  EXPECT_EQ(socket.read(5), kVersionReply) << "one pending reply per device, whichever way it came";

  socket.write(kVersionRequest);
  Bytes expected{'r'};
  expected.insert(expected.end(), kVersionReply.begin(), kVersionReply.end());
  // The 64 is an upper limit: the five bytes that are pending come back at once, and the read
  // takes them, so the next one finds nothing.
  EXPECT_EQ(tcp.exchange(readPacket(64)), expected);
  EXPECT_EQ(tcp.exchange(readPacket(64)), Bytes{'r'}) << "nothing pending: the time-out";
}

TEST_F(StreamService, RequestsSentTogetherAreAnsweredInTurn) {
  TcpClient tcp = client();
  ASSERT_EQ(tcp.open(token, "ARDV_DEV_00001A2B"), 0u);
  // A write, a read and a write in one piece: the second write waits for the
  // read's answer, as a client on a socket would.
  Bytes together;
  for (const Bytes& packet : {writePacket(kVersionRequest), readPacket(5), writePacket(kVersionRequest)}) {
    TcpClient::putU32(together, static_cast<std::uint32_t>(packet.size()));
    together.insert(together.end(), packet.begin(), packet.end());
  }
  // sendRaw, because the lengths are already in place: 14, 9 and 14 bytes, 37 in one send.
  ASSERT_TRUE(tcp.sendRaw(together));
  EXPECT_EQ(tcp.receive(), (Bytes{'w', 9, 0, 0, 0}));
  EXPECT_EQ(tcp.receive(), (Bytes{'r', 0xF0, 1, 13, 1, 6}));
  EXPECT_EQ(tcp.receive(), (Bytes{'w', 9, 0, 0, 0}));
}

TEST_F(StreamService, APacketPastTheLimitEndsTheConnection) {
  TcpClient tcp = client();
  ASSERT_EQ(tcp.open(token, "ARDV_DEV_00001A2B"), 0u);
  Bytes huge;
  // Announces 1,048,576 bytes and sends none of them, so the service has to end the connection on
  // the length alone.
  TcpClient::putU32(huge, 1 << 20);
  ASSERT_TRUE(tcp.sendRaw(huge));
  EXPECT_TRUE(tcp.ended());
}

TEST_F(StreamService, UnpluggingOrRestartingEndsTheDevicesConnections) {
  TcpClient tcp = client();
  ASSERT_EQ(tcp.open(token, "ARDV_DEV_00001A2B"), 0u);
  service->unplug(kMeter);
  EXPECT_TRUE(tcp.ended());
  TcpClient again = client();
  EXPECT_EQ(again.open(token, "ARDV_DEV_00001A2B"), 1u) << "an unplugged device cannot be opened";
  service->plug(kMeter);

  TcpClient firmware = client();
  ASSERT_EQ(firmware.open(token, "ARDV_DEV_00001A2B"), 0u);
  // The result is not checked, but the exchange matters: it takes any answer to the write off the
  // connection, so that ended() does not meet a leftover byte.
  firmware.exchange(writePacket(Bytes{23, 0xA5, 0x5A, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(firmware.ended()) << "the bootload command restarts the device";
  // Waits at most 200 times 5 ms, about a second. If the device never gets there, the open below
  // reports it.
  for (int i = 0; i < 200 && service->state(kMeter) != DeviceState::Bootloader; ++i)
    std::this_thread::sleep_for(5ms);
  TcpClient boot = client();
  EXPECT_EQ(boot.open(token, "ARDV_BOOT_00001A2B"), 0u);
}

TEST(StreamServiceAddress, OnlyALoopbackAddressIsTaken) {
  for (const char* text : {"127.0.0.1:0", "127.0.0.1:65535", "127.1.2.3:4000"}) {
    EXPECT_NO_THROW(parseCommandLine({"--tcp", text})) << text;
  }
  // Besides addresses open to the network, this refuses loopback in other spellings, such as
  // localhost and ::1, a missing address or port, and 65536, one past the last port.
  for (const char* text :
       {"0.0.0.0:5000", "192.168.1.20:5000", "10.0.0.1:0", "::1:5000", "[::]:5000", "localhost:5000",
        "127.0.0.1", "127.0.0.1:65536", "127.0.0.1:-1", "127.0.0.1:x", ":5000"}) {
    EXPECT_THROW(parseCommandLine({"--tcp", text}), std::invalid_argument) << text;
  }
  // A service set up in code holds to the same rule.
  testing::TempDir dir;
  ServiceOptions options;
  options.directory = dir.path() / "ardv";
  options.tcp = LoopbackEndpoint{"0.0.0.0", 0};
  Service service(options);
  // The constructor accepts the address; start() is what refuses it, before any token file is left
  // behind.
  EXPECT_THROW(service.start(), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(service.tokenFile()));
}

}  // namespace
}  // namespace sim
