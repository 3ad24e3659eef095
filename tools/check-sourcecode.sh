#!/usr/bin/env bash
# Greps for the mistakes that keep coming back. Prints each finding and exits
# non-zero when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
finding() { echo "check-sourcecode: $1"; echo "$2" | sed 's/^/  /'; status=1; }

# The Qt-free layers stay free of Qt and of windows.
hits=$(git grep -n -E '#include *[<"]Q[A-Za-z]+' -- meter config trend platform link picboot sim 'programmer/core' cli 2>/dev/null)
[ -n "$hits" ] && finding "Qt in a Qt-free layer" "$hits"

# Which folder may include which (docs/architecture.md): a window reaches the
# meter through meter/, never the link library or the simulator; the
# configuration is below the meter layer, never above it.
hits=$(git grep -n -E '#include *"(link|sim)/' -- app 2>/dev/null)
[ -n "$hits" ] && finding "a window includes the link library or the simulator (go through meter/)" "$hits"
hits=$(git grep -n -E '#include *"(meter|app|cli)/' -- config 2>/dev/null)
[ -n "$hits" ] && finding "config/ includes a layer above it" "$hits"
hits=$(git grep -n -E '#include *"(app|cli)/' -- meter trend platform link picboot programmer sim 2>/dev/null)
[ -n "$hits" ] && finding "a lower layer includes a program's front (app/ or cli/)" "$hits"

# A test skips only for the machine it runs on (rights, devices, the
# account), never for a state it sets up itself: that would hide a fault as a
# skip. The reasons below are the machine's; any other needs an assertion.
hits=$(git grep -n -E 'GTEST_SKIP\(\)' -- tests 2>/dev/null |
  grep -v -E 'GTEST_SKIP\(\) << "(running with rights that ignore permissions|no /dev/[a-z]+ here|only root can|this account has no home folder)')
[ -n "$hits" ] && finding "a test skips for a reason that is not the machine's (assert it instead)" "$hits"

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
