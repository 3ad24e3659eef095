#pragma once
// Starting another program by its absolute path, without a shell, and
// waiting a bounded time for it to end. Its standard output joins our
// standard error, so that the results on our standard output stay clean; it
// runs in a process group of its own, so that Ctrl-C reaches only us (who let
// it finish) and never a programmer in the middle of an erase.
#include <chrono>
#include <string>
#include <vector>

#include "platform/process_runner.h"

namespace platform {

// How the arguments reach a Windows program, which gets one command-line
// text. Quoted: each argument as the C runtime splits it back (blanks, tabs
// and quotes quoted and escaped). AsWritten: the arguments joined by blanks as
// they stand, for a program that reads its raw command line by rules of its
// own (fwloader splits it at ";" and keeps blanks). POSIX programs get the
// arguments one by one either way.
enum class ArgumentForm { Quoted, AsWritten };

// The command-line text that Windows hands to `program`.
std::string WindowsCommandLineOf(const std::string& program, const std::vector<std::string>& arguments,
                                 ArgumentForm form);

// Runs `program` with `arguments` and our environment, in which `extraEntry`
// ("NAME=value"; empty for none) replaces any variable of its name. A
// program still running after `limit` is stopped: timedOut and crashed.
ProcessExit RunBounded(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& extraEntry, std::chrono::milliseconds limit, ArgumentForm form);

}  // namespace platform
