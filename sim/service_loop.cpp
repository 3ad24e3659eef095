// The service's thread: one poll loop over the listening sockets and the
// client connections. Replies, time limits and restarts are deadlines of the
// loop, so one thread serves every device without blocking on any of them.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "link/service_protocol.h"
#include "sim/meter_commands.h"
#include "sim/service_impl.h"

namespace sim {

namespace {

// A 'W' and the largest frame the clients send.
constexpr std::size_t kPacketLimit = ardv::wire::kMaxPacket;
constexpr std::uint32_t kCodeDeviceCount = ardv::wire::kIoctlDeviceCount;
constexpr std::uint32_t kCodeUniqueId = ardv::wire::kIoctlUniqueId;
constexpr std::uint32_t kCodeBootloaderCount = ardv::wire::kIoctlBootloaderCount;
constexpr std::uint32_t kCodeBootloaderId = ardv::wire::kIoctlBootloaderUniqueId;
constexpr std::uint32_t kStatusFailed = 1;
constexpr auto kSaveInterval = std::chrono::seconds(1);

// Reads four bytes low byte first, whatever the host's byte order: 05 01 00 00 gives 0x105, which
// is 261. There is no bounds check, so callers test the packet's size before they call.
std::uint32_t u32At(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The counterpart of u32At: 261 is appended as 05 01 00 00.
void putU32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Restarting and unplugged devices map to Device too, so the result alone does not say that the
// device is running; closeConnection() tests the model as well.
Channel channelOf(DeviceState mode) {
  return mode == DeviceState::Bootloader ? Channel::Boot : Channel::Device;
}

}  // namespace

// The stop flag is looked at between passes, so a pass that has begun is finished first.
void Service::Impl::run() {
  while (!stopRequested.load()) pollOnce();
  shutDown();
  // Requests that came in while the loop was ending run here; later ones run
  // on their callers' threads under the same lock.
  std::lock_guard lock(tasksMutex);
  // The flag falls and the queue is emptied under one hold of the lock, so no task can slip in
  // between and be left behind. These tasks run with tasksMutex held, so none of them may take it
  // again.
  loopAlive = false;
  for (auto& task : tasks) task();
  tasks.clear();
}

// One pass: accept, read, timers, replies, buffered stream packets, queued tasks, then cleanup.
// Handlers only mark a listener or connection as closed and sweep() frees it at the end, which
// keeps the raw pointers gathered here valid during the pass.
void Service::Impl::pollOnce() {
  // Slot 0 is the wake-up descriptor, then come the open listeners, then the watched connections.
  // With two listeners firstConnection is 3, so readyConnections[0] belongs to fds[3].
  std::vector<pollfd> fds{{wakeRead.get(), POLLIN, 0}};
  std::vector<Listener*> readyListeners;
  std::vector<Connection*> readyConnections;
  for (auto& listener : listeners) {
    if (listener->closed) continue;
    fds.push_back({listener->fd.get(), POLLIN, 0});
    readyListeners.push_back(listener.get());
  }
  const std::size_t firstConnection = fds.size();
  for (auto& connection : connections) {
    // A client waiting for its read's answer sends nothing meanwhile.
    // A client waiting for a hanging device is still watched, so that its
    // giving up (it closes the connection) is seen.
    if (connection->closed || (connection->read && !connection->read->hung)) continue;
    fds.push_back({connection->fd.get(), POLLIN, 0});
    readyConnections.push_back(connection.get());
  }
  ::poll(fds.data(), fds.size(), pollTimeoutMs(Steady::now()));

  for (std::size_t i = 0; i < readyListeners.size(); ++i) {
    if (fds[1 + i].revents != 0 && !readyListeners[i]->closed) acceptOn(*readyListeners[i]);
  }
  for (std::size_t i = 0; i < readyConnections.size(); ++i) {
    Connection& connection = *readyConnections[i];
    // A request handled earlier in this loop can restart a device and so close other connections
    // to it; their descriptors are gone although poll() had reported them.
    if (fds[firstConnection + i].revents != 0 && !connection.closed) onReadable(connection);
  }
  const auto now = Steady::now();
  runTimers(now);
  serveReads(now);
  // A stream connection may hold requests that came behind a read; they are
  // taken once the read has its answer.
  for (auto& connection : connections) {
    // Closing a connection in here only marks it, so the walk over the list stays valid.
    if (streamPacketWaiting(*connection)) takeStreamPackets(*connection);
  }
  // The wake-up bytes are drained before the queue is taken. In the other order a wake-up arriving
  // between the two steps would be swallowed, and its task would wait for the next timeout.
  if (fds[0].revents != 0) {
    char drain[64];
    while (::read(wakeRead.get(), drain, sizeof drain) > 0) {
    }
    // The tasks are moved out so that they run without the lock, and other threads can go on
    // queueing meanwhile.
    std::deque<std::packaged_task<void()>> due;
    {
      std::lock_guard lock(tasksMutex);
      due.swap(tasks);
    }
    for (auto& task : due) task();
  }
  // Comes after the tasks, since they too may close listeners and connections.
  sweep();
  saveChangedState(false);
}

// Finds the earliest deadline, capped at the save interval. With a read due in 300 ms and its
// reply ready in 2.4 ms the result is 3; an idle service gets 1000.
int Service::Impl::pollTimeoutMs(Steady::time_point now) const {
  auto next = now + kSaveInterval;
  for (const auto& connection : connections) {
    // These bytes have already left the socket, so poll() would not report them.
    if (streamPacketWaiting(*connection)) return 0;
    if (connection->closed || !connection->read) continue;
    next = std::min(next, connection->read->deadline);
    const SimDevice* device = connection->device;
    // A reply counts only while a read waits on the device; with no reader it must not wake the
    // loop.
    if (device != nullptr && device->pending) next = std::min(next, device->pending->readyAt);
  }
  for (const auto& device : devices) {
    if (device->restartAt) next = std::min(next, *device->restartAt);
  }
  // A deadline already passed must become 0, because poll() takes a negative timeout as waiting
  // without end.
  if (next <= now) return 0;
  // Rounded up, so that the loop never wakes just before a deadline.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

// Takes connections until none is left. They join the list after the pass has chosen what to read,
// so their first packet is handled in the next pass at the earliest. A stream connection starts
// with the listener's null device and gets its object in onOpenRequest().
void Service::Impl::acceptOn(Listener& listener) {
  for (Fd fd = sim::acceptOn(listener.fd); fd.valid(); fd = sim::acceptOn(listener.fd)) {
    auto connection = std::make_unique<Connection>();
    if (listener.stream) {
      // Each request is one small packet: sent at once, not gathered.
      const int on = 1;
      ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      connection->stream = true;
      connection->opened = false;
    }
    connection->fd = std::move(fd);
    connection->id = nextConnection++;
    connection->channel = listener.channel;
    connection->device = listener.device;
    connections.push_back(std::move(connection));
  }
}

void Service::Impl::onReadable(Connection& connection) {
  if (connection.stream) {
    onStreamReadable(connection);
    return;
  }
  // One packet a call is enough: poll() reports the socket again while more are waiting.
  const std::optional<Bytes> packet = receivePacket(connection.fd, kPacketLimit);
  if (!packet) {
    // Ended by the client, or a packet past the protocol's limit: either way
    // nothing more can be taken from this connection.
    closeConnection(connection);
    return;
  }
  onPacket(connection, *packet);
}

// Control packets carry no letter. A device packet is 'W' and a frame of any length, even none, or
// 'R' and a four-byte limit: 'R' 40 00 00 00 asks for at most 64 bytes.
void Service::Impl::onPacket(Connection& connection, const Bytes& p) {
  if (connection.channel == Channel::Control) {
    onControlRequest(connection, p);
    return;
  }
  if (!p.empty() && p[0] == 'W') {
    onWrite(connection, Bytes(p.begin() + 1, p.end()));
  } else if (p.size() == 5 && p[0] == 'R') {
    onRead(connection, u32At(p, 1));
  } else {
    std::fprintf(stderr,
                 "ardv-sim: a client sent a request that is neither a write nor a read; "
                 "its connection is closed\n");
    closeConnection(connection);
  }
}

// The request is a code and an input of four bytes each, the answer a status and an output. A
// wrong size, an unknown code or an index past the list keeps the failed status with output 0, and
// the connection stays open.
void Service::Impl::onControlRequest(Connection& connection, const Bytes& request) {
  trace->log(std::nullopt, Channel::Control, 'W', request);
  std::uint32_t status = kStatusFailed;
  std::uint32_t output = 0;
  if (request.size() == 8) {
    const std::uint32_t code = u32At(request, 0);
    const std::uint32_t input = u32At(request, 4);
    // The bootloader codes list the devices in their bootloader, the others
    // those running their firmware; each list in the order of the devices.
    const bool boot = code == kCodeBootloaderCount || code == kCodeBootloaderId;
    const DeviceState mode = boot ? DeviceState::Bootloader : DeviceState::Firmware;
    // Built anew for each request, so an index counts only the devices present in that mode. With
    // A and C in firmware and B in its bootloader, the firmware count is 2 and index 1 gives C; a
    // restart shifts the indexes.
    std::vector<const SimDevice*> listed;
    for (const auto& device : devices) {
      if (device->state == mode && device->listener != nullptr) listed.push_back(device.get());
    }
    if (code == kCodeDeviceCount || code == kCodeBootloaderCount) {
      status = 0;
      output = static_cast<std::uint32_t>(listed.size());
    } else if ((code == kCodeUniqueId || code == kCodeBootloaderId) && input < listed.size()) {
      status = 0;
      output = listed[input]->spec.uniqueId;
    }
  }
  Bytes answer;
  putU32(answer, status);
  putU32(answer, output);
  trace->log(std::nullopt, Channel::Control, 'R', answer);
  if (!sendTo(connection, answer)) closeConnection(connection);
}

bool Service::Impl::sendTo(Connection& connection, const Bytes& packet) {
  return connection.stream ? sendStreamPacket(connection.fd, packet) : sendPacket(connection.fd, packet);
}

// The write is answered before the model sees the frame, because the model's outcome may restart
// the device and close this connection. A taken frame of 10 bytes is answered 'w' 0A 00 00 00, a
// refused one 'w' and a zero count.
void Service::Impl::onWrite(Connection& connection, const Bytes& frame) {
  SimDevice& device = *connection.device;
  trace->log(device.spec.uniqueId, connection.channel, 'W', frame);
  const bool taken = !frame.empty() && device.refusals == 0;
  // An empty frame is answered with 0 but uses up no refusal. With refusals at 2, the third frame
  // that has bytes is taken.
  if (!frame.empty() && device.refusals > 0) --device.refusals;
  // The call counts the frame against the fault, so it must not run for a refused one; the order
  // of the && sees to that.
  const bool lost = taken && faultTakesFrame(device);
  if (device.state == DeviceState::Unplugged) return;  // the fault pulled the plug: no answer
  Bytes answer{'w'};
  putU32(answer, taken ? static_cast<std::uint32_t>(frame.size()) : 0);
  if (!sendTo(connection, answer)) {
    closeConnection(connection);
    return;
  }
  // A frame lost to a fault or to a silent device has already been acknowledged in full, so the
  // client notices only the absent reply.
  if (!taken || lost || device.silent || !device.model) return;
  // The boot command is handled here and does not reach the model, but only if a bootloader can be
  // built; otherwise the firmware model gets the frame like any other.
  if (device.state == DeviceState::Firmware && options.models.bootloader &&
      cmd::isBootloadCommand(frame, device.spec.bootCommand)) {
    restart(device, DeviceState::Bootloader);
    return;
  }
  apply(device, device.model->onFrame(frame, connection.id));
}

// Parks the read and then tries to serve it at once, since a reply may already be ready.
void Service::Impl::onRead(Connection& connection, std::uint32_t limit) {
  connection.read = ParkedRead{limit, Steady::now() + options.timeLimit, nextReadOrder++};
  if (connection.device != nullptr && faultShows(*connection.device, FaultKind::Hang)) {
    // The largest time point keeps the timeout pass of serveReads() from answering this read.
    connection.read->deadline = Steady::time_point::max();
    connection.read->hung = true;
  }
  serveReads(Steady::now());
}

// Turns a model's outcome into a timed reply and a change of mode. Muting drops the reply alone; a
// requested transition still happens.
void Service::Impl::apply(SimDevice& device, const Outcome& outcome) {
  const bool mute =
      device.silent || faultShows(device, FaultKind::SilentAfter) || faultShows(device, FaultKind::Hang);
  if (outcome.reply && !mute) {
    // A device holds one pending reply, so a newer one replaces an older one that nobody has read.
    PendingReply reply{*outcome.reply, Steady::now() + options.latency};
    if (faultShows(device, FaultKind::Garbled)) {
      // Garbling keeps the length and changes each byte: 0x01 becomes 0x5B.
      for (auto& byte : reply.bytes) byte ^= 0x5A;
    }
    reply.cutShort = faultShows(device, FaultKind::Short);
    device.pending = std::move(reply);
  }
  // The model may just have written to the EEPROM, so this comes before a restart can build a new
  // model on that memory.
  keepStuckCells(device);
  if (outcome.next == Transition::EnterBootloader) restart(device, DeviceState::Bootloader);
  if (outcome.next == Transition::StartFirmware) restart(device, DeviceState::Firmware);
  serveReads(Steady::now());
}

// Replies go out before timeouts, so a read whose deadline passes while its reply is ready still
// gets the reply. A call hands out at most one reply per device.
void Service::Impl::serveReads(Steady::time_point now) {
  // The oldest waiting read of a device takes its reply once it is ready.
  for (auto& device : devices) {
    if (!device->pending || device->pending->readyAt > now) continue;
    Connection* oldest = nullptr;
    for (auto& connection : connections) {
      if (connection->closed || !connection->read || connection->device != device.get()) continue;
      if (oldest == nullptr || connection->read->order < oldest->read->order) oldest = connection.get();
    }
    // Without a reader the reply stays pending for a later read.
    if (oldest == nullptr) continue;
    Bytes reply = std::move(device->pending->bytes);
    std::size_t room = oldest->read->limit;
    // A cut-short reply yields one byte for a limit of 64 and none for a limit of 1.
    if (device->pending->cutShort) room = room > 1 ? 1 : 0;
    // Cleared before the answer is sent: a failed send closes the connection, and that can come
    // back into this function through apply().
    device->pending.reset();
    // What exceeds the limit is dropped, not kept for the next read.
    if (reply.size() > room) reply.resize(room);
    answerRead(*oldest, std::move(reply));
  }
  for (auto& connection : connections) {
    if (!connection->closed && connection->read && connection->read->deadline <= now)
      answerRead(*connection, {});
  }
}

// Needs a connection with a device; control connections park no reads. The read is cleared first,
// so the connection counts as idle again even if sending fails. A timeout is sent as a lone 'r'.
void Service::Impl::answerRead(Connection& connection, Bytes bytes) {
  connection.read.reset();
  trace->log(connection.device->spec.uniqueId, connection.channel, 'R', bytes);
  bytes.insert(bytes.begin(), 'r');
  if (!sendTo(connection, bytes)) closeConnection(connection);
}

void Service::Impl::runTimers(Steady::time_point now) {
  for (auto& device : devices) {
    if (device->state == DeviceState::Restarting && device->restartAt && *device->restartAt <= now) {
      // Cleared before the start, so one deadline leads to one attempt.
      device->restartAt.reset();
      try {
        startMode(*device, device->resumeAs);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "ardv-sim: device %08X cannot come back: %s\n", device->spec.uniqueId, e.what());
        powerOff(*device);
        device->state = DeviceState::Unplugged;
      }
    }
  }
}

// Builds the model for a mode. If no bootloader can be made the device falls back to firmware, and
// `mode` is rewritten so that state and resumeAs name what really runs.
void Service::Impl::startMode(SimDevice& device, DeviceState mode) {
  device.model.reset();
  if (mode == DeviceState::Bootloader && options.models.bootloader) {
    device.model = options.models.bootloader(device.context);
  }
  if (!device.model) {
    mode = DeviceState::Firmware;
    device.model = options.models.firmware(device.context);
  }
  keepStuckCells(device);  // a firmware that starts may write its factory block
  device.state = mode;
  device.resumeAs = mode;
  // The state must be set by now, as the socket's path and channel are taken from it.
  if (isRunning.load()) openListener(&device);
}

// Drops what belongs to the running mode but keeps the memory. The state is left as it was, so
// callers set it afterwards.
void Service::Impl::powerOff(SimDevice& device) {
  if (device.listener != nullptr) closeListener(device.listener);
  closeConnectionsOf(&device);
  device.model.reset();
  device.pending.reset();
  device.restartAt.reset();
}

// powerOff() clears restartAt, so the new deadline has to be set after it. Until then the device
// is in neither list of the control device.
void Service::Impl::restart(SimDevice& device, DeviceState target) {
  powerOff(device);
  device.state = DeviceState::Restarting;
  device.resumeAs = target;
  device.restartAt = Steady::now() + options.restartDelay;
}

void Service::Impl::openListener(SimDevice* device) {
  auto listener = std::make_unique<Listener>();
  if (device == nullptr) {
    listener->path = options.directory / "ARDVUSBCTRL";
  } else {
    listener->channel = channelOf(device->state);
    listener->path = deviceSocketPath(options.directory, device->spec.uniqueId, device->state);
    device->listener = listener.get();
  }
  listener->device = device;
  listener->fd = listenAt(listener->path);
  listeners.push_back(std::move(listener));
}

void Service::Impl::closeListener(Listener* listener) {
  if (!listener->path.empty()) ::unlink(listener->path.c_str());
  listener->fd.reset();
  listener->closed = true;
  if (listener->device != nullptr && listener->device->listener == listener)
    listener->device->listener = nullptr;
}

// The model gets no onDisconnect() here, unlike in closeConnection(): powerOff() destroys it next.
void Service::Impl::closeConnectionsOf(SimDevice* device) {
  for (auto& connection : connections) {
    if (connection->device == device && !connection->closed) {
      connection->fd.reset();
      connection->closed = true;
    }
  }
}

// Marked closed before the model is told, so that serveReads(), reached through apply(), passes
// over this connection. The model hears of it only if the connection's channel fits the mode now
// running.
void Service::Impl::closeConnection(Connection& connection) {
  connection.fd.reset();
  connection.closed = true;
  SimDevice* device = connection.device;
  if (device != nullptr && device->model && channelOf(device->state) == connection.channel) {
    apply(*device, device->model->onDisconnect(connection.id));
  }
}

void Service::Impl::sweep() {
  connections.remove_if([](const auto& c) { return c->closed; });
  listeners.remove_if([](const auto& l) { return l->closed; });
}

// Saves first, then closes. Connections are dropped without telling the models, so no outcome can
// start a restart at this point.
void Service::Impl::shutDown() {
  saveChangedState(true);
  for (auto& connection : connections) connection->fd.reset();
  connections.clear();
  for (auto& listener : listeners) {
    if (!listener->closed) closeListener(listener.get());
  }
  listeners.clear();
  removeStreamFiles();
}

}  // namespace sim
