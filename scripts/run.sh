#!/usr/bin/env bash
# Installs what is missing, builds, and runs Pelgrane.
#   scripts/run.sh               the desktop window when there is a display, else the command line's help
#   scripts/run.sh ARGS...       the command line, pelgrane-cli, with these arguments
#   scripts/run.sh --cli ARGS... the command line, also without arguments
#   scripts/run.sh --gui         the desktop window
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh" >&2
build="${BUILD_DIR:-$here/build}"

front=cli
if [ "${1:-}" = "--cli" ]; then
  shift
elif [ "${1:-}" = "--gui" ]; then
  shift
  front=gui
elif [ $# -eq 0 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  front=gui
elif [ $# -eq 0 ]; then
  set -- --help
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
if [ "$front" = gui ]; then
  cmake --build "$build" --parallel "$(nproc)" --target pelgrane >&2
  exec "$build/src/ui/pelgrane" "$@"
fi
cmake --build "$build" --parallel "$(nproc)" --target pelgrane-cli >&2
exec "$build/src/cli/pelgrane-cli" "$@"
