#include "cli/program_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  auto variables = ChildEnvironment();
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  platform::ProcessExit exit;
  if (spawned != 0) return exit;
  exit.started = true;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      exit.crashed = true;
      return exit;
    }
  }
  exit.crashed = !WIFEXITED(status);
  if (!exit.crashed) exit.exitCode = WEXITSTATUS(status);
  return exit;
}

}  // namespace cli
