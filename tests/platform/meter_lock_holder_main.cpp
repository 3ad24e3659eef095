// meter-lock-holder <id in hex> <program name>: another program that holds a
// meter's lock and sends nothing to the meter. It says "held" (or "refused")
// on its standard output once it knows, and keeps the lock until its
// standard input ends or it is killed.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/meter_lock.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: meter-lock-holder <id in hex> <program name>\n";
    return 2;
  }
  const auto id = static_cast<std::uint32_t>(std::stoul(argv[1], nullptr, 16));
  const auto lock = platform::MeterLock::Take(id, argv[2]);
  std::cout << (lock.held() ? "held" : "refused") << std::endl;
  if (!lock.held()) return 1;
  for (std::string line; std::getline(std::cin, line);) {
  }
  return 0;
}
