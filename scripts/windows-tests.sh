#!/usr/bin/env bash
# The Windows stage: cross-builds Pelgrane with MinGW-w64 against the libraries of
# scripts/windows-deps.sh, makes the zip, runs the whole test suite as Windows programs under
# Wine (CTest's emulator is scripts/wine-run.sh), starts the zip's own pelgrane-cli.exe outside
# the build folder, and compares the demo shop's package with the Linux build's.
# Without the dependency prefix it prints one line and does nothing (the first
# scripts/windows-deps.sh run takes hours on two cores; see docs/windows.md).
#   scripts/windows-tests.sh            (BUILD_DIR: the Linux build used for the world and the
#                                        comparison, default build/)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="$(bash "$here/scripts/windows-deps.sh" --prefix)"
if [ ! -f "$prefix/.done/curl" ]; then
  echo "windows-tests: Windows stage skipped: no Windows libraries in $prefix (run scripts/windows-deps.sh first)"
  exit 0
fi
linux="${BUILD_DIR:-$here/build}"
windows="$here/build-windows"
jobs="$(nproc)"
start=$(date +%s)

# The whole core suite, each program one CTest test under Wine. What cannot hold on Windows by
# nature (XDG folders, permission bits, a folder flush after the rename) has a Windows
# counterpart in the tests' *_windows.cpp files.
passing=(text_tests net_tests world_tests platform_tests app_tests login_tests package_tests rules_tests demo_tests collect_tests
         item_tests media_tests stages_tests engine_tests cli_tests)
programs=(pelgrane-cli pelgrane-world)
# The window and its tests once Qt is in the prefix: the window tests on Qt's offscreen platform,
# the screenshot test on the Windows platform under Wine on an Xvfb screen.
if [ -f "$prefix/.done/qt6-base" ]; then
  programs+=(pelgrane ui_screenshot_test)
  passing+=(ui_tests)
fi
PELGRANE_JOBS="$jobs" "$here/scripts/build-windows.sh" "${programs[@]}" "${passing[@]}"
zip="$("$here/scripts/windows-zip.sh" "$windows")"
echo "windows-tests: built in $(( $(date +%s) - start )) s: $zip"

# The zip on its own: no build folder, no WINEPATH.
unpacked="$(mktemp -d /tmp/pelgrane-zip-XXXXXX)"
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")
version_line="$(cd "$unpacked"/pelgrane-*-win64 && \
  "$here/scripts/wine-run.sh" --bare ./pelgrane-cli.exe --version)"
echo "windows-tests: the zip's pelgrane-cli.exe says: $version_line"
if [ -f "$windows/src/ui/pelgrane.exe" ]; then
  # Every DLL the window imports must be in the zip (Windows refuses to start it otherwise), and
  # Qt's platform plugin beside it, which is loaded by folder.
  window_line="$(cd "$unpacked"/pelgrane-*-win64 && \
    "$here/scripts/wine-run.sh" --bare ./pelgrane.exe --version)"
  echo "windows-tests: the zip's pelgrane.exe says: $window_line"
  [ -f "$(echo "$unpacked"/pelgrane-*-win64)/platforms/qwindows.dll" ] || {
    echo "windows-tests: the zip has no platforms/qwindows.dll" >&2; exit 1; }
fi

tests_start=$(date +%s)
pattern="^($(IFS='|'; echo "${passing[*]}"))\$"
if [ -f "$prefix/.done/qt6-base" ]; then
  pattern="$pattern|^ui\\."
fi
(cd "$windows" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 900 -R "$pattern")
echo "windows-tests: the suite under Wine took $(( $(date +%s) - tests_start )) s"

if [ ! -x "$linux/tests/world/pelgrane-world" ] || [ ! -x "$linux/src/cli/pelgrane-cli" ]; then
  cmake -S "$here" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$linux" --parallel "$jobs" --target pelgrane-world pelgrane-cli
fi
"$here/scripts/windows-demo-compare.sh" "$linux" "$windows"
echo "windows-tests: done in $(( $(date +%s) - start )) s"
