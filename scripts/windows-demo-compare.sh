#!/usr/bin/env bash
# Runs the demo shop with the Linux pelgrane-cli and with pelgrane-cli.exe under Wine against one
# loopback test world, then checks that the two packages hold the same rows byte for byte apart
# from the local paths in description and picture references, that the Windows package's
# --check is clean, and that the Chinese package and picture folder names came out as named.
#   scripts/windows-demo-compare.sh [linux build] [windows build]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
linux="${1:-$here/build}"
windows="${2:-$here/build-windows}"
work="$(mktemp -d /tmp/pelgrane-demo-compare-XXXXXX)"
world_pid=""
cleanup() {
  [ -n "$world_pid" ] && { kill "$world_pid" 2>/dev/null || true; wait "$world_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

"$linux/tests/world/pelgrane-world" --demo --demo-home "$work/home" --fixtures "$here/tests/world/fixtures" \
  >"$work/world.txt" 2>&1 &
world_pid=$!
shop=""
for _ in $(seq 1 100); do
  shop="$(awk '$1 == "shop" { print $2 }' "$work/world.txt")"
  [ -n "$shop" ] && break
  sleep 0.1
done
[ -n "$shop" ] || { echo "windows-demo-compare: the world did not start" >&2; cat "$work/world.txt" >&2; exit 1; }

name="演示店铺"
"$linux/src/cli/pelgrane-cli" --home "$work/home" --mode shop --out "$work/linux/$name.csv" "$shop" >"$work/linux.log" 2>&1
"$here/scripts/wine-run.sh" "$windows/src/cli/pelgrane-cli.exe" --home "$work/home" --mode shop \
  --out "$work/windows/$name.csv" "$shop" >"$work/windows.log" 2>&1 ||
  { echo "windows-demo-compare: pelgrane-cli.exe failed:" >&2; tail -20 "$work/windows.log" >&2; exit 1; }

# Records (a quoted field may hold line ends) with the package folder's path made neutral
# (file:///C:/… on Windows, file:///… on Linux), the main and sale picture names masked (digests
# that take in the folder's path), and the random numbers given to custom attribute values masked;
# sorted, as five workers finish in any order.
normalise() {  # normalise PACKAGE PREFIX
  perl -e '
    my ($file, $prefix) = @ARGV;
    open(my $in, "<:raw", $file) or die "$file: $!";
    local $/; my $text = <$in>;
    my @records; my $record = ""; my $quoted = 0;
    for my $c (split //, $text) {
      $quoted = !$quoted if $c eq "\"";
      if ($c eq "\n" && !$quoted) { push @records, $record; $record = ""; next; }
      $record .= $c;
    }
    push @records, $record if length $record;
    for (@records) {
      s{file:///([A-Za-z]):}{file://$1:}g;
      s/\Q$prefix\E/<package folder>/g;
      s/\b[0-9a-f]{32}(?=:\d+:\d+:)/<picture>/g;
      s/\b999\d{5}\b/<custom id>/g;
    }
    print "$_\n" for sort @records;
  ' "$1" "$2"
}
normalise "$work/linux/$name.csv" "$work/linux/" >"$work/linux.rows"
normalise "$work/windows/$name.csv" "Z:$work/windows/" >"$work/windows.rows"
if ! cmp -s "$work/linux.rows" "$work/windows.rows"; then
  echo "windows-demo-compare: the packages differ (Linux <, Windows >):" >&2
  diff "$work/linux.rows" "$work/windows.rows" | iconv -f GBK -t UTF-8 -c | head -40 >&2
  exit 1
fi
rows=$(($(wc -l <"$work/linux.rows") - 3))

[ -d "$work/windows/$name" ] || { echo "windows-demo-compare: no picture folder $name" >&2; exit 1; }
# Description pictures keep their names; main and sale pictures are compared by content.
pictures() { (cd "$1" && find . -type f ! -name '*.tbi' | sort && find . -type f -exec md5sum {} + | cut -d' ' -f1 | sort); }
linux_pictures=$(pictures "$work/linux/$name" | md5sum)
windows_pictures=$(pictures "$work/windows/$name" | md5sum)
[ "$linux_pictures" = "$windows_pictures" ] || { echo "windows-demo-compare: the picture folders differ" >&2; exit 1; }

"$here/scripts/wine-run.sh" "$windows/src/cli/pelgrane-cli.exe" --check "$work/windows/$name.csv" >"$work/check.txt" 2>&1 ||
  { echo "windows-demo-compare: --check of the Windows package is not clean:" >&2; head -20 "$work/check.txt" >&2; exit 1; }
echo "windows-demo-compare: $rows item rows equal on Linux and Windows; $(tail -1 "$work/check.txt")"
