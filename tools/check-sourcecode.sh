#!/usr/bin/env bash
# Greps for the mistakes that keep coming back. Prints each finding and exits
# non-zero when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
finding() { echo "check-sourcecode: $1"; echo "$2" | sed 's/^/  /'; status=1; }

# The Qt-free layers stay free of Qt and of windows.
hits=$(git grep -n -E '#include *[<"]Q[A-Za-z]+' -- meter config link picboot sim 'programmer/core' cli 2>/dev/null)
[ -n "$hits" ] && finding "Qt in a Qt-free layer" "$hits"

# Protocol frames never live in a window: no raw command codes in app/.
# A byte mask (`& 0xFF`) is not a command code.
hits=$(git grep -n -E '0x(F0|F1|F2|FB|FC|FE|FF)\b' -- app 2>/dev/null | grep -v -E '&=? *0x(FF|FE)\b')
[ -n "$hits" ] && finding "a meter command code in app/ (use the command set)" "$hits"

# Parameter indexes come from the parameter map, never as bare numbers.
hits=$(git grep -n -E '(ParamsLus|ParamsAEcrire|VariablesLues)\[[0-9]+\]|(Lit|Ecrit)(Float|Mot|Chaine)(Params|Vars)\( *[0-9]' -- app meter ':!meter/parameter_map*' ':!tests' 2>/dev/null)
[ -n "$hits" ] && finding "a bare parameter index (use the parameter map)" "$hits"

# Tabs and trailing blanks in sources.
hits=$(git grep -n -I -E $'\t| +$' -- '*.cpp' '*.h' '*.cmake' 'CMakeLists.txt' 2>/dev/null | head -20)
[ -n "$hits" ] && finding "tab or trailing blank" "$hits"

# Every C++ file keeps the project's .clang-format; a table may switch it off
# around itself with "// clang-format off" / "// clang-format on".
if command -v clang-format >/dev/null; then
  hits=$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run 2>&1 | grep -E '^[^ ].*: (warning|error):' | cut -d: -f1 | sort -u)
  [ -n "$hits" ] && finding "not formatted by clang-format (run: clang-format -i FILE)" "$hits"
else
  finding "clang-format is missing" "install it with tools/install-deps.sh"
fi

exit $status
