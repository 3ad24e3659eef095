#include "platform/console.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

bool (*interruptTaker)() = nullptr;

#ifdef _WIN32
std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();  // the terminating zero
  return out;
}

// Runs in a thread of its own; FALSE passes the event on to the default
// handler, which ends the process.
BOOL WINAPI ConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  return interruptTaker && interruptTaker() ? TRUE : FALSE;
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}
#else
void SignalEvent(int) {
  if (interruptTaker && interruptTaker()) return;
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
}
#endif

}  // namespace

#ifdef _WIN32
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return {argv + (argc > 0 ? 1 : 0), argv + argc};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

void UseUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
}

// A console, or (under MSYS terminals and Wine) a character device.
bool InputIsTerminal() {
  return IsConsole(STD_INPUT_HANDLE) || _isatty(_fileno(stdin)) != 0;
}
bool ErrorIsTerminal() {
  return IsConsole(STD_ERROR_HANDLE) || _isatty(_fileno(stderr)) != 0;
}

void OnInterrupt(bool (*take)()) {
  interruptTaker = take;
  SetConsoleCtrlHandler(ConsoleEvent, TRUE);
}
#else
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void UseUtf8Console() {}

bool InputIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}
bool ErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

void OnInterrupt(bool (*take)()) {
  interruptTaker = take;
  struct sigaction action {};
  action.sa_handler = SignalEvent;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}
#endif

}  // namespace platform
