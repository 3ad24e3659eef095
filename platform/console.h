#pragma once
// The command-line program's console: its arguments as UTF-8, UTF-8 output,
// whether a stream is a terminal, and Ctrl-C.
#include <string>
#include <vector>

namespace platform {

// The program's arguments after its name, in UTF-8. Windows hands main()
// its arguments in the ANSI code page, which loses letters outside it; the
// wide command line keeps them all.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Output in UTF-8 on a Windows console (its own code page would garble the
// letters of names and paths); nothing to do elsewhere.
void UseUtf8Console();

// True when standard input, or standard error, is an interactive terminal.
bool InputIsTerminal();
bool ErrorIsTerminal();

// Ctrl-C (and Ctrl-Break) calls `take`: true when the program takes it to end
// cleanly by itself; false lets it end the program at once, as by default.
// `take` runs in a signal handler or the system's own thread: it may only
// read and set flags.
void OnInterrupt(bool (*take)());

}  // namespace platform
