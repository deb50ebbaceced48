#!/usr/bin/env bash
# Renders packaging/pelgrane.svg into packaging/pelgrane.ico, the icon the Windows programs carry
# as a resource: one PNG image per size Windows asks for (16 to 256 pixels; PNG entries are read
# by every Windows since Vista). The .ico is kept in the repository, so building needs none of
# this; run it again after changing the SVG. Installs Debian's rsvg-convert when it is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! command -v rsvg-convert >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q librsvg2-bin
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sizes=(16 24 32 48 64 256)
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" -o "$work/$size.png" "$here/packaging/pelgrane.svg"
done
python3 - "$work" "$here/packaging/pelgrane.ico" "${sizes[@]}" <<'PY'
import struct, sys
work, out, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
images = [open(f"{work}/{s}.png", "rb").read() for s in sizes]
# ICONDIR, then one ICONDIRENTRY per image (a width or height of 256 is written as 0), then the data.
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for size, data in zip(sizes, images):
    side = 0 if size >= 256 else size
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(out, "wb") as f:
    f.write(header + entries + b"".join(images))
PY
echo "$here/packaging/pelgrane.ico"
