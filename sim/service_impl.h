#pragma once
// Inside the device service. Everything here belongs to the service's thread;
// other threads reach it only through tasks run by that thread.
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "sim/boot_state.h"
#include "sim/fault.h"
#include "sim/service.h"
#include "sim/trace.h"
#include "sim/unix_socket.h"

namespace sim {

using Steady = std::chrono::steady_clock;

struct SimDevice;

struct Listener {
  Fd fd;
  Channel channel = Channel::Control;
  SimDevice* device = nullptr;  // null for the control device
  std::filesystem::path path;   // empty for the stream form's listener
  bool stream = false;          // TCP: packets behind their length
  bool closed = false;
};

struct ParkedRead {
  std::uint32_t limit = 0;
  Steady::time_point deadline;
  std::uint64_t order = 0;  // earlier reads are served first
  bool hung = false;        // a hanging device never answers it
};

struct Connection {
  Fd fd;
  ConnectionId id = 0;
  Channel channel = Channel::Control;
  SimDevice* device = nullptr;
  std::optional<ParkedRead> read;
  bool closed = false;
  // The stream form: a connection names its object (and shows the token) in
  // its first packet; until then it is no object's.
  bool stream = false;
  bool opened = true;
  Bytes inbox;  // bytes received and not yet taken as packets
};

struct PendingReply {
  Bytes bytes;
  Steady::time_point readyAt;
  bool cutShort = false;  // the Short fault: fewer bytes than the read asks
};

struct SimDevice {
  SimDevice(const DeviceSpec& s, Memory m, const platform::Clock& clock)
      : spec(s), memory(std::move(m)), context{spec, memory, clock} {}

  DeviceSpec spec;
  Memory memory;
  DeviceContext context;
  DeviceState state = DeviceState::Firmware;
  DeviceState resumeAs = DeviceState::Firmware;  // after a restart or a plug
  std::optional<Steady::time_point> restartAt;
  std::unique_ptr<Model> model;
  Listener* listener = nullptr;
  std::optional<PendingReply> pending;
  int refusals = 0;
  bool silent = false;
  Fault fault;                // the frame fault; None when the device is sound
  int framesBeforeFault = 0;  // frames still let through before it starts
  bool faultStarted = false;
  int framesInFault = 0;                           // frames taken since the fault started
  std::map<std::size_t, std::uint8_t> stuckCells;  // EEPROM address -> the value it keeps
  Bytes savedEeprom;                               // what the state file holds
  SavedChip savedChip;                             // what the flash and configuration files hold
};

struct Service::Impl {
  explicit Impl(ServiceOptions o);

  // --- running on the service's thread
  void run();
  void pollOnce();
  void openListener(SimDevice* device);
  void closeListener(Listener* listener);
  void closeConnectionsOf(SimDevice* device);
  void closeConnection(Connection& connection);
  void startMode(SimDevice& device, DeviceState mode);
  void restart(SimDevice& device, DeviceState target);
  void powerOff(SimDevice& device);
  void acceptOn(Listener& listener);
  void onReadable(Connection& connection);
  void onPacket(Connection& connection, const Bytes& packet);
  bool sendTo(Connection& connection, const Bytes& packet);
  // --- the stream form (sim/service_stream.cpp)
  void openStreamListener();
  void onStreamReadable(Connection& connection);
  // Handles the whole packets a stream connection holds, as long as it is
  // not waiting for a read's answer.
  void takeStreamPackets(Connection& connection);
  bool streamPacketWaiting(const Connection& connection) const;
  void onOpenRequest(Connection& connection, const Bytes& packet);
  void removeStreamFiles();
  void onControlRequest(Connection& connection, const Bytes& packet);
  void onWrite(Connection& connection, const Bytes& frame);
  void onRead(Connection& connection, std::uint32_t limit);
  // Counts a frame the device took against its fault; true when the fault
  // takes the frame away from the device's model.
  bool faultTakesFrame(SimDevice& device);
  bool faultShows(const SimDevice& device, FaultKind kind) const;
  void endFrameFault(SimDevice& device);
  void keepStuckCells(SimDevice& device);
  void unplugDevice(SimDevice& device);
  void apply(SimDevice& device, const Outcome& outcome);
  void serveReads(Steady::time_point now);
  void answerRead(Connection& connection, Bytes bytes);
  void runTimers(Steady::time_point now);
  int pollTimeoutMs(Steady::time_point now) const;
  void sweep();
  void saveChangedState(bool force);
  void shutDown();

  // --- any thread
  void runInLoop(const std::function<void()>& task);
  void wake();
  SimDevice& find(std::uint32_t id) const;

  ServiceOptions options;
  platform::SystemClock systemClock;
  const platform::Clock* clock;
  std::unique_ptr<Trace> trace;
  std::vector<std::unique_ptr<SimDevice>> devices;  // in the control device's order
  std::list<std::unique_ptr<Listener>> listeners;
  std::list<std::unique_ptr<Connection>> connections;
  ConnectionId nextConnection = 1;
  std::uint64_t nextReadOrder = 0;
  std::string streamToken;       // empty without the stream form
  std::uint16_t streamPort = 0;  // 0 without the stream form
  Steady::time_point lastSave = Steady::now();

  std::thread thread;
  std::thread::id loopThread;
  bool loopAlive = false;  // guarded by tasksMutex
  std::atomic<bool> isRunning{false};
  std::atomic<bool> stopRequested{false};
  Fd wakeRead, wakeWrite;
  std::mutex tasksMutex;
  std::deque<std::packaged_task<void()>> tasks;
};

}  // namespace sim
