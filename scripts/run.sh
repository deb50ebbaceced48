#!/usr/bin/env bash
# Installs what is missing, builds, and runs Pelgrane.
#   scripts/run.sh               the demo: starts the demo shop on the loopback test world, prepares
#                                the demo program folder (build/demo-home) and opens the window on it
#                                with the shop's items listed and the package path set;
#                                with no display, runs the command line on the demo shop and prints
#                                where the package is. The world stops when the program ends.
#   scripts/run.sh --home DIR    the desktop window on your own program folder DIR
#   scripts/run.sh DIR           the same, when DIR is an existing folder
#   scripts/run.sh --gui [ARGS]  the desktop window on the usual program folder
#                                ($PELGRANE_HOME, else ~/.local/share/pelgrane); ARGS go to pelgrane
#                                (--list FILE.txt, --out FILE.csv: the window ready to run)
#   scripts/run.sh --cli ARGS... the command line, pelgrane-cli, with these arguments
#   scripts/run.sh ARGS...       the same (any other arguments go to pelgrane-cli)
# BUILD_DIR chooses the build folder (default build/); PELGRANE_DEMO_HOME the demo program folder;
# PELGRANE_SKIP_BUILD=1 uses the programs already built there (the demo test does).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"

has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

front=cli
home=""
if [ $# -eq 0 ]; then
  front=demo
elif [ "$1" = "--cli" ]; then
  shift
elif [ "$1" = "--gui" ]; then
  shift
  front=gui
elif [ $# -eq 2 ] && [ "$1" = "--home" ]; then
  front=gui
  home="$2"
  shift 2
elif [ $# -eq 1 ] && [ -d "$1" ]; then
  front=gui
  home="$1"
  shift
fi
if [ "$front" = gui ] && [ -n "$home" ] && ! has_display; then
  echo "run.sh: no display for the window; the command line on this folder: scripts/run.sh --home $home ADDRESS..." >&2
  exit 2
fi

targets=(pelgrane-cli)
case "$front" in
  gui) targets=(pelgrane) ;;
  demo) targets=(pelgrane-world pelgrane-cli); if has_display; then targets+=(pelgrane); fi ;;
esac
if [ "${PELGRANE_SKIP_BUILD:-}" != 1 ]; then
  "$here/scripts/install-deps.sh" >&2
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
  cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >&2
fi

if [ "$front" = gui ]; then
  if [ -n "$home" ]; then
    PELGRANE_HOME="$(cd "$home" && pwd)" exec "$build/src/ui/pelgrane" "$@"
  fi
  exec "$build/src/ui/pelgrane" "$@"
fi
if [ "$front" = cli ]; then
  exec "$build/src/cli/pelgrane-cli" "$@"
fi

# The demo. The world writes the demo program folder (deployment settings pointing every host at
# it, trusting its own CA, and the demo credentials with mode 600) and prints its addresses.
demo_home="${PELGRANE_DEMO_HOME:-$build/demo-home}"
mkdir -p "$demo_home"
demo_home="$(cd "$demo_home" && pwd)"
world_out="$demo_home/world.txt"
: >"$world_out"
"$build/tests/world/pelgrane-world" --demo --demo-home "$demo_home" --fixtures "$here/tests/world/fixtures" \
  >"$world_out" 2>&1 &
world_pid=$!
stop_world() { kill "$world_pid" 2>/dev/null || true; wait "$world_pid" 2>/dev/null || true; }
trap stop_world EXIT
trap 'exit 130' INT TERM

shop=""
for _ in $(seq 1 100); do
  shop="$(awk '$1 == "shop" { print $2 }' "$world_out")"
  [ -n "$shop" ] && break
  if ! kill -0 "$world_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$shop" ]; then
  echo "run.sh: the demo world did not start:" >&2
  cat "$world_out" >&2
  exit 1
fi
echo "Demo shop $shop (loopback test world; nothing reaches the Internet); program folder $demo_home" >&2

package="$demo_home/packages/demo-shop.csv"
mkdir -p "$(dirname "$package")"

if has_display; then
  # The window opens ready to run: the shop's items in its list (collected here by the command
  # line into a list file) and the package path in its box; only "生成数据包" is left to press.
  list="$demo_home/demo-shop-items.txt"
  rm -f "$list"
  if ! "$build/src/cli/pelgrane-cli" --home "$demo_home" --mode shop --export-list "$list" "$shop" >/dev/null; then
    echo "run.sh: could not list the demo shop; the window opens with an empty list" >&2
    rm -f "$list"
  fi
  echo "In the window press \"生成数据包\"; the report's \"检查数据包\" checks the package ($package)." >&2
  window_args=(--out "$package")
  if [ -s "$list" ]; then window_args+=(--list "$list"); fi
  status=0
  PELGRANE_HOME="$demo_home" "$build/src/ui/pelgrane" "${window_args[@]}" || status=$?
  exit "$status"
fi

status=0
"$build/src/cli/pelgrane-cli" --home "$demo_home" --mode shop --out "$package" "$shop" || status=$?
if [ "$status" -eq 0 ]; then
  echo "Package: $package"
  echo "Pictures: ${package%.csv}/"
fi
exit "$status"
