#!/usr/bin/env bash
# Cross-builds Pelgrane for Windows into build-windows/ (cmake --preset windows) against the
# prefix that scripts/windows-deps.sh fills: the core, pelgrane-cli.exe and the core test
# programs; the window too once Qt is in the prefix.
#   scripts/build-windows.sh [targets...]     (default: everything the configuration holds)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="$(bash "$here/scripts/windows-deps.sh" --prefix)"
if [ ! -f "$prefix/.done/curl" ]; then
  echo "build-windows: the Windows libraries are not built yet; run scripts/windows-deps.sh (prefix $prefix)" >&2
  exit 2
fi
cd "$here"
cmake --preset windows -DPELGRANE_WINDOWS_DEPS="$prefix"
if [ $# -gt 0 ]; then
  targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build build-windows "${targets[@]}" -j"${PELGRANE_JOBS:-2}"
else
  cmake --build build-windows -j"${PELGRANE_JOBS:-2}"
fi
