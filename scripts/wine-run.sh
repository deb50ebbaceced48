#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine with the DLLs it needs on WINEPATH: the MinGW
# runtime, the libraries scripts/windows-deps.sh built and Qt's. CTest uses this as the Windows
# build's emulator.
#   scripts/wine-run.sh program.exe [arguments...]
#   scripts/wine-run.sh --bare program.exe ...   the same without adding to WINEPATH (a program
#                                               that must find its DLLs beside itself)
# The Wine prefix is $PELGRANE_WINEPREFIX (default: build-windows/wine in the checkout); it is
# made on first use, with the Chinese fonts Windows programs ask for mapped to Noto Sans CJK.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
bare=0
if [ "${1:-}" = "--bare" ]; then
  bare=1
  shift
fi
deps="${PELGRANE_WINDOWS_DEPS:-$(bash "$here/scripts/windows-deps.sh" --prefix)}"
triple=x86_64-w64-mingw32
runtime_dir="$(dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)")"

# Wine keeps QT_* variables from Windows programs (they are meant for the Unix Qt) and passes
# WINEQT_* on under the QT_* name. These few mean the same to the Windows Qt: the tests'
# QT_QPA_PLATFORM=offscreen must reach it. (Qt finds its plugins from its DLLs' place.)
for name in QT_QPA_PLATFORM QT_LOGGING_RULES QT_FORCE_STDERR_LOGGING QT_DEBUG_PLUGINS QT_SCALE_FACTOR; do
  if [ -n "${!name:-}" ]; then export "WINE$name=${!name}"; fi
done
# Wine reads a file's access list from its Unix mode bits: files the program makes are its
# user's alone, as an owner-only list would make them on Windows. The wineserver creates the files
# and keeps the umask it started with, so this comes before anything here can start it (wineboot
# below); a server already started by hand for this prefix with another umask makes files that
# look open to others (stop it with `wineserver -k`).
umask 077
export WINEPREFIX="${PELGRANE_WINEPREFIX:-$here/build-windows/wine}"
export WINEDEBUG=-all
# No crash debugger: with winedbg a crash in any thread but the main one ends the process with
# status 0, and a crashed test program would count as passed.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
if [ $bare -eq 0 ]; then
  export WINEPATH="$deps/bin;$runtime_dir;/usr/$triple/lib${WINEPATH:+;$WINEPATH}"
else
  unset WINEPATH
fi

if [ ! -f "$WINEPREFIX/.pelgrane-ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.pelgrane-ready" ]; then
      "$wine" wineboot -u >/dev/null 2>&1 || true
      for font in SimSun NSimSun "Microsoft YaHei" SimHei; do
        "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /t REG_SZ \
          /d "Noto Sans CJK SC" /f >/dev/null 2>&1
      done
      touch "$WINEPREFIX/.pelgrane-ready"
    fi
  ) 9>"$WINEPREFIX/.lock"
fi
exec "$wine" "$@"
