#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program with the given arguments.
# Until the desktop window exists this runs the command line, pelgrane-cli.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh" >&2
build="${BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$build" --parallel "$(nproc)" --target pelgrane-cli >&2
exec "$build/src/cli/pelgrane-cli" "$@"
