#include "platform/program_start.h"
#include "platform/meter_lock.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <cwctype>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;
#endif

namespace platform {

namespace {

// One argument as the C runtime's command-line splitting gives it back:
// backslashes count only before a quote, where they are doubled.
std::string QuotedArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Before the closing quote every backslash is doubled.
  quoted.append(backslashes * 2, '\\');
  return quoted + '"';
}

}  // namespace

std::string WindowsCommandLineOf(const std::string& program, const std::vector<std::string>& arguments,
                                 ArgumentForm form) {
  // The program's own path as the system gives it: a path with blanks
  // needs quotes for argv[0], and the programmer skips a quoted name too.
  std::string line = program.find_first_of(" \t") == std::string::npos ? program : '"' + program + '"';
  for (const auto& argument : arguments)
    line += ' ' + (form == ArgumentForm::Quoted ? QuotedArgument(argument) : argument);
  return line;
}

#ifdef _WIN32
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towupper(x) == std::towupper(y);
         });
}

// Our environment block with `extraEntry` in place of its variable: names
// are compared without case, as Windows does.
std::wstring EnvironmentBlock(const std::string& extraEntry) {
  const std::wstring extra = Wide(extraEntry);
  const std::wstring extraName = extra.substr(0, extra.find(L'='));
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry && *entry; entry += wcslen(entry) + 1) {
    const std::wstring text(entry);
    // "=C:=C:\..." entries keep the current folder of each drive.
    const std::size_t equals = text.find(L'=', 1);
    if (!extra.empty() && SameNameIgnoringCase(text.substr(0, equals), extraName)) continue;
    block.append(text).push_back(L'\0');
  }
  if (strings) FreeEnvironmentStringsW(strings);
  if (!extra.empty()) block.append(extra).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// A handle of ours that the child may inherit (the standard handles may not
// be inheritable as they stand).
HANDLE InheritableCopy(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// An exit code in the NTSTATUS error range is the system ending a crashed
// program (access violation and the like), not a status of its own.
bool IsCrashCode(DWORD code) {
  return code >= 0xC0000000u;
}

}  // namespace

ProcessExit RunBounded(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& extraEntry, std::chrono::milliseconds limit, ArgumentForm form) {
  ProcessExit exit;
  std::wstring line = Wide(WindowsCommandLineOf(program, arguments, form));
  std::wstring environment = EnvironmentBlock(extraEntry);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = InheritableCopy(GetStdHandle(STD_INPUT_HANDLE));
  startup.hStdOutput = InheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
  startup.hStdError = InheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP,
                                      environment.data(), nullptr, &startup, &process);
  for (HANDLE copy : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    if (copy) CloseHandle(copy);
  if (!started) return exit;
  exit.started = true;
  CloseHandle(process.hThread);
  const auto waitMs = static_cast<DWORD>(std::min<long long>(limit.count(), INFINITE - 1));
  if (WaitForSingleObject(process.hProcess, waitMs) != WAIT_OBJECT_0) {
    // Hung: a programmer that still runs after the bound will not finish.
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    exit.crashed = true;
    exit.timedOut = true;
    return exit;
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(process.hProcess, &code) || IsCrashCode(code))
    exit.crashed = true;
  else
    exit.exitCode = static_cast<int>(code);
  CloseHandle(process.hProcess);
  return exit;
}
#else
namespace {

std::string NameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// This program's environment, with `extraEntry` in place of its variable.
std::vector<std::string> ChildEnvironment(const std::string& extraEntry) {
  const std::string prefix = NameOf(extraEntry) + "=";
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (extraEntry.empty() || std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0)
      entries.emplace_back(*entry);
  if (!extraEntry.empty()) entries.push_back(extraEntry);
  return entries;
}

// The program's end, or nothing while it runs; `crashed` when it cannot be
// waited for.
bool Ended(pid_t pid, ProcessExit& exit) {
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

ProcessExit RunBounded(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& extraEntry, std::chrono::milliseconds limit, ArgumentForm) {
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  auto variables = ChildEnvironment(extraEntry);
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ProcessExit exit;
  if (spawned != 0) return exit;
  exit.started = true;
  const auto due = std::chrono::steady_clock::now() + limit;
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
#endif

ProcessExit ProcessRunner::runFromWorker(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         std::chrono::milliseconds limit) {
  return RunBounded(program, arguments, MeterOwnerEntry(), limit, ArgumentForm::AsWritten);
}

}  // namespace platform
