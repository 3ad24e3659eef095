// Ctrl-C reaches the program's taker, and a program that takes it goes on:
// on Linux by SIGINT, on Windows (under Wine too) by a console's Ctrl-C event.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/console.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace platform {
namespace {

std::atomic<int> taken{0};

bool Take() {
  ++taken;
  return true;
}

void PressCtrlC() {
#ifdef _WIN32
  // A console of its own, so that the event reaches this program alone.
  FreeConsole();
  ASSERT_TRUE(AllocConsole()) << "no console could be made: error " << GetLastError();
  // A program started without Ctrl-C (a new process group) ignores it until
  // it asks for it again.
  SetConsoleCtrlHandler(nullptr, FALSE);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "error " << GetLastError();
#else
  std::raise(SIGINT);
#endif
}

TEST(Interrupt, CtrlCReachesTheTakerAndTheProgramGoesOn) {
  OnInterrupt(Take);
  PressCtrlC();
  // Windows calls the taker on a thread of its own.
  for (int wait = 0; wait < 500 && taken == 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(taken, 1);
}

}  // namespace
}  // namespace platform
