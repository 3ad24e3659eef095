#pragma once
// The folder of the running program: the libraries it loads, its settings and
// the programs it starts all ship beside it, and are only ever taken from there.
#include <filesystem>

namespace platform {

// The folder of the running executable; the current folder if the system
// cannot say.
std::filesystem::path ProgramFolder();

}  // namespace platform
