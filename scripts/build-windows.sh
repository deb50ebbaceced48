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
# cpp-httplib (tests only): Debian's -dev package splits the header from a library built for
# Linux alone; the Windows tests use the whole, header-only form from Debian's source package of
# the same version, put in the prefix's place of the split one.
if [ ! -f "$prefix/.done/httplib-header" ]; then
  sources=/var/cache/pelgrane/sources/cpp-httplib
  if [ ! -f "$sources/.unpacked" ]; then
    rm -rf "$sources" && mkdir -p "$sources"
    (cd "$sources" && { apt-get source -q cpp-httplib >&2 || apt-get source -q cpp-httplib/bookworm >&2; })
    touch "$sources/.unpacked"
  fi
  whole="$(find "$sources" -mindepth 2 -maxdepth 2 -name httplib.h | head -n1)"
  grep -q '^inline void default_socket_options(socket_t sock) {' "$whole" || { echo "build-windows: $whole is not the whole cpp-httplib" >&2; exit 1; }
  cp "$whole" "$prefix/include/httplib.h"
  echo 0 > "$prefix/.done/httplib-header"
fi
# Qt's own Chinese texts (file dialogs, context menus): Debian's translation files for the same Qt
# version hold no machine code, so they serve the Windows Qt as they are.
if [ -d "$prefix/plugins/platforms" ] && [ ! -f "$prefix/translations/qtbase_zh_CN.qm" ]; then
  mkdir -p "$prefix/translations"
  cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$prefix/translations/"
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
