#include "cli/program_run.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "meter/update_steps.h"
#include "platform/meter_lock.h"

extern char** environ;

namespace cli {

namespace {

// This program's environment, with DORVANE_METER_OWNER naming the meters
// whose locks it holds, so that the started programmer works under them
// instead of finding its meter in use.
std::vector<std::string> ChildEnvironment() {
  const std::string prefix = std::string(platform::kMeterOwnerVariable) + "=";
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) entries.emplace_back(*entry);
  if (auto owner = platform::MeterOwnerEntry(); !owner.empty()) entries.push_back(std::move(owner));
  return entries;
}

// The programmer's end, or nothing while it runs; `crashed` when it cannot
// be waited for.
bool Ended(pid_t pid, platform::ProcessExit& exit) {
  int status = 0;
  const pid_t waited = waitpid(pid, &status, WNOHANG);
  if (waited == 0) return false;
  if (waited < 0) {
    if (errno == EINTR) return false;
    exit.crashed = true;
    return true;
  }
  exit.crashed = !WIFEXITED(status);
  if (!exit.crashed) exit.exitCode = WEXITSTATUS(status);
  return true;
}

}  // namespace

platform::ProcessExit RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  // A process group of its own: Ctrl-C on the terminal reaches dorvane-cli,
  // which lets the programmer finish, and never fwloader in the middle of an
  // erase.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  auto variables = ChildEnvironment();
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  platform::ProcessExit exit;
  if (spawned != 0) return exit;
  exit.started = true;
  const auto due = std::chrono::steady_clock::now() + meter::kProgrammerTimeLimit;
  while (!Ended(pid, exit)) {
    if (std::chrono::steady_clock::now() >= due) {
      // Hung: a programmer that still runs after the bound will not finish.
      kill(pid, SIGTERM);
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      exit.crashed = true;
      exit.timedOut = true;
      return exit;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return exit;
}

}  // namespace cli
