/*
 * Starts and stops the simulated device service and carries out what its owner asks of single
 * devices. Requests that touch devices go through runInLoop as closures, so that while the service
 * runs its own thread is the one to change them. Before start() the same calls work directly on
 * the caller's thread, which lets devices be set up first. start() opens the sockets for the
 * devices added so far and then launches the thread; stop() flags the end, wakes the loop and
 * joins it.
 */
#include "sim/service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sim/boot_state.h"
#include "sim/device_directory.h"
#include "sim/service_impl.h"
#include "sim/standard_models.h"
#include "sim/state_file.h"

namespace sim {

std::filesystem::path deviceSocketPath(const std::filesystem::path& directory, std::uint32_t id,
                                       DeviceState mode) {
  char name[32];
  std::snprintf(name, sizeof name, mode == DeviceState::Bootloader ? "ARDV_BOOT_%08X" : "ARDV_DEV_%08X", id);
  return directory / name;
}

Service::Impl::Impl(ServiceOptions o) : options(std::move(o)) {
  if (options.directory.empty()) options.directory = defaultDeviceDirectory();
  const ModelFactory standard = standardModels();
  if (!options.models.firmware) options.models.firmware = standard.firmware;
  if (!options.models.bootloader) options.models.bootloader = standard.bootloader;
  clock = options.clock != nullptr ? options.clock : &systemClock;
  trace = std::make_unique<Trace>(options.traceFile, options.keepTrace);
}

void Service::Impl::wake() {
  // The pipe is non-blocking. A full one already holds bytes that will wake the loop, so a failed
  // write can be ignored.
  const char byte = 1;
  [[maybe_unused]] auto written = ::write(wakeWrite.get(), &byte, 1);
}

// Returns when the task has finished, so tasks may capture the caller's locals by reference.
void Service::Impl::runInLoop(const std::function<void()>& task) {
  std::unique_lock lock(tasksMutex);
  if (!loopAlive) {
    // The lock stays held during the task, so start() cannot launch the thread in the middle of
    // it.
    task();
    return;
  }
  if (std::this_thread::get_id() == loopThread) {
    // Queued from the loop's own thread, the task would wait for itself.
    lock.unlock();
    task();
    return;
  }
  std::packaged_task<void()> packaged(task);
  std::future<void> done = packaged.get_future();
  tasks.push_back(std::move(packaged));
  lock.unlock();
  wake();
  // get() rethrows what the task threw, so find()'s invalid_argument reaches the caller across the
  // threads.
  done.get();
}

SimDevice& Service::Impl::find(std::uint32_t id) const {
  for (const auto& device : devices) {
    if (device->spec.uniqueId == id) return *device;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%08X", id);
  throw std::invalid_argument(std::string("no simulated device with the id ") + text);
}

void Service::Impl::saveChangedState(bool force) {
  if (options.stateDirectory.empty()) return;
  const auto now = Steady::now();
  // Limits saving to one round a second, counted from the last round; force skips the limit.
  if (!force && now - lastSave < std::chrono::seconds(1)) return;
  lastSave = now;
  for (auto& device : devices) {
    try {
      if (device->memory.eeprom != device->savedEeprom) {
        saveEeprom(stateFilePath(options.stateDirectory, device->spec.uniqueId), device->memory.eeprom);
        // Set after saveEeprom returns, so a save that throws is tried again in the next round.
        // The try inside the loop lets the other devices still be saved.
        device->savedEeprom = device->memory.eeprom;
      }
      saveChipState(options.stateDirectory, device->spec.uniqueId, device->memory, device->savedChip);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ardv-sim: %s\n", e.what());
    }
  }
}

Service::Service(ServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Service::~Service() {
  stop();
}

void Service::start() {
  Impl& s = *impl_;
  if (s.isRunning.load()) return;
  prepareDeviceDirectory(s.options.directory);
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("cannot create the wake-up pipe: ") + std::strerror(errno));
  }
  s.wakeRead = Fd(pipeEnds[0]);
  s.wakeWrite = Fd(pipeEnds[1]);
  s.isRunning = true;
  s.stopRequested = false;
  try {
    s.openListener(nullptr);
    for (auto& device : s.devices) {
      if (device->state == DeviceState::Firmware || device->state == DeviceState::Bootloader) {
        s.openListener(device.get());
      }
    }
    if (s.options.tcp) s.openStreamListener();
  } catch (...) {
    // Some sockets may already be open when a later one fails; they are cleared up before the
    // error goes on to the caller.
    s.shutDown();
    s.isRunning = false;
    throw;
  }
  // Held until loopThread is set, so that runInLoop sees loopAlive and the thread's id change
  // together.
  std::lock_guard lock(s.tasksMutex);
  s.loopAlive = true;
  s.thread = std::thread([&s] { s.run(); });
  s.loopThread = s.thread.get_id();
}

void Service::stop() {
  Impl& s = *impl_;
  if (!s.isRunning.load()) return;
  s.stopRequested = true;
  // The flag is set before the wake-up, so the loop finds it on coming out of its wait.
  s.wake();
  if (s.thread.joinable()) s.thread.join();
  s.isRunning = false;
}

bool Service::running() const {
  return impl_->isRunning.load();
}

void Service::addDevice(const DeviceSpec& spec, Memory memory) {
  impl_->runInLoop([&] {
    Impl& s = *impl_;
    for (const auto& device : s.devices) {
      if (device->spec.uniqueId == spec.uniqueId) {
        throw std::invalid_argument("a simulated device with this id is already there");
      }
    }
    // Stays empty without a state file, so it differs from the 256-byte EEPROM and the first save
    // writes one.
    Bytes saved;
    SavedChip savedChip;
    if (!s.options.stateDirectory.empty()) {
      const auto file = stateFilePath(s.options.stateDirectory, spec.uniqueId);
      savedChip = loadChipState(s.options.stateDirectory, spec.uniqueId, memory);
      if (loadEeprom(file, memory.eeprom)) saved = memory.eeprom;
    }
    auto device = std::make_unique<SimDevice>(spec, std::move(memory), *s.clock);
    device->savedEeprom = std::move(saved);
    device->savedChip = std::move(savedChip);
    SimDevice& added = *device;
    s.devices.push_back(std::move(device));
    // The device is already in the list when startMode can fail; taking it out again leaves the id
    // free for another try.
    try {
      s.startMode(added, DeviceState::Firmware);
    } catch (...) {
      s.powerOff(added);
      s.devices.pop_back();
      throw;
    }
  });
}

void Service::unplug(std::uint32_t id) {
  impl_->runInLoop([&] { impl_->unplugDevice(impl_->find(id)); });
}

void Service::Impl::unplugDevice(SimDevice& device) {
  if (device.state == DeviceState::Unplugged) return;
  // Worked out before state is overwritten. A device unplugged while restarting into the
  // bootloader has resumeAs Bootloader, and plug() brings it back there.
  const DeviceState resume = device.state == DeviceState::Restarting ? device.resumeAs : device.state;
  powerOff(device);
  device.state = DeviceState::Unplugged;
  device.resumeAs = resume;
}

void Service::plug(std::uint32_t id) {
  impl_->runInLoop([&] {
    SimDevice& device = impl_->find(id);
    if (device.state == DeviceState::Unplugged) impl_->startMode(device, device.resumeAs);
  });
}

void Service::setSilent(std::uint32_t id, bool silent) {
  impl_->runInLoop([&] {
    SimDevice& device = impl_->find(id);
    device.silent = silent;
    // A reply already waiting must go too, or the next read could still get it.
    if (silent) device.pending.reset();
  });
}

void Service::refuseWrites(std::uint32_t id, int count) {
  impl_->runInLoop([&] { impl_->find(id).refusals = count; });
}

DeviceState Service::state(std::uint32_t id) const {
  DeviceState state{};
  impl_->runInLoop([&] { state = impl_->find(id).state; });
  return state;
}

Memory Service::memory(std::uint32_t id) const {
  Memory memory;
  // Copied on the service's thread while it runs, so no frame is being handled halfway through the
  // copy.
  impl_->runInLoop([&] { memory = impl_->find(id).memory; });
  return memory;
}

void Service::setEeprom(std::uint32_t id, const Bytes& eeprom) {
  impl_->runInLoop([&] {
    SimDevice& device = impl_->find(id);
    if (eeprom.size() != device.memory.eeprom.size()) {
      throw std::invalid_argument("an EEPROM image of " + std::to_string(device.memory.eeprom.size()) +
                                  " bytes was expected");
    }
    device.memory.eeprom = eeprom;
    // Not a write of the device's: stuck cells take the new image's values.
    for (auto& [address, value] : device.stuckCells) value = eeprom[address];
    if (device.model) device.model->onMemoryReplaced();
  });
}

void Service::withModel(std::uint32_t id, const std::function<void(Model*)>& fn) {
  impl_->runInLoop([&] { fn(impl_->find(id).model.get()); });
}

std::vector<std::string> Service::trace() const {
  std::vector<std::string> lines;
  impl_->runInLoop([&] { lines = impl_->trace->lines(); });
  return lines;
}

const std::filesystem::path& Service::directory() const {
  return impl_->options.directory;
}

std::filesystem::path Service::socketPath(std::uint32_t id, DeviceState mode) const {
  return deviceSocketPath(impl_->options.directory, id, mode);
}

}  // namespace sim
