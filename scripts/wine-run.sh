#!/bin/sh
# Runs a program of the Windows build under Wine: CTest's emulator for the cross build.
#   scripts/wine-run.sh DEPS_PREFIX PROGRAM.exe [ARGS...]
# The program finds its DLLs in the dependency prefix and in MinGW's runtime folders. Wine's own
# messages are off unless WINEDEBUG says otherwise; WINEPREFIX is Wine's (default ~/.wine).
deps=$1
shift
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
WINEPATH="$deps/bin;$gcc_dlls;/usr/x86_64-w64-mingw32/lib${WINEPATH:+;$WINEPATH}"
export WINEPATH
export WINEDEBUG="${WINEDEBUG:--all}"
exec /usr/lib/wine/wine64 "$@"
