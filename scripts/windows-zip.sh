#!/usr/bin/env bash
# Makes the distributable build-windows/pelgrane-<version>-win64.zip from a finished Windows
# build: the programs, every DLL they load (found by reading their import tables, then the
# imports of those DLLs), Qt's plugins when the window is built, the OpenCC dictionaries, the
# icon and a read-me in UTF-8 with a byte-order mark so that Notepad shows it.
#   scripts/windows-zip.sh [build folder]      (default: build-windows)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build-windows}"
deps="$(bash "$here/scripts/windows-deps.sh" --prefix)"
triple=x86_64-w64-mingw32
runtime_dir="$(dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)")"
dll_dirs=("$deps/bin" "$runtime_dir" "/usr/$triple/lib")

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="pelgrane-$version-win64"
stage="$build/zip/$name"
rm -rf "$build/zip"
mkdir -p "$stage/opencc"

programs=("$build/src/cli/pelgrane-cli.exe")
[ -f "$build/src/ui/pelgrane.exe" ] && programs+=("$build/src/ui/pelgrane.exe")
cp "${programs[@]}" "$stage/"
cp "$build/src/cli/opencc/"* "$stage/opencc/"
cp "$here/packaging/pelgrane.ico" "$stage/"

# Qt loads its platform and style plugins by folder, not by import.
plugin_files=()
if [ -f "$build/src/ui/pelgrane.exe" ]; then
  for kind in platforms styles imageformats; do
    if [ -d "$deps/plugins/$kind" ]; then
      mkdir -p "$stage/$kind"
      cp "$deps/plugins/$kind/"*.dll "$stage/$kind/"
      plugin_files+=("$stage/$kind/"*.dll)
    fi
  done
fi

# Qt's Chinese texts, and a qt.conf that makes the zip's folder Qt's prefix, so that Qt finds
# translations\ there (its plugin folders are found beside the program anyway).
if [ -f "$build/src/ui/pelgrane.exe" ]; then
  mkdir -p "$stage/translations"
  cp "$deps/translations/qtbase_zh_CN.qm" "$stage/translations/"
  printf '[Paths]\r\nPrefix = .\r\n' > "$stage/qt.conf"
fi

# Breadth-first over import tables; DLLs found in none of the folders belong to Windows itself.
queue=("$stage"/*.exe "${plugin_files[@]}")
declare -A seen=()
while [ ${#queue[@]} -gt 0 ]; do
  file="${queue[0]}"
  queue=("${queue[@]:1}")
  while read -r dll; do
    key="${dll,,}"
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    for dir in "${dll_dirs[@]}"; do
      match="$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null)"
      if [ -n "$match" ]; then
        cp "$match" "$stage/"
        queue+=("$stage/$(basename "$match")")
        break
      fi
    done
  done < <($triple-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Debug information stays in the build folder.
find "$stage" -iname '*.exe' -o -iname '*.dll' | while read -r binary; do $triple-strip --strip-debug "$binary"; done

# The read-me (Chinese first, then English) with the version filled in, in CR LF.
{
  printf '\xEF\xBB\xBF'
  sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$here/packaging/windows-readme.txt"
} > "$stage/README.txt"

zip="$build/$name.zip"
rm -f "$zip"
(cd "$build/zip" && cmake -E tar cf "$zip" --format=zip "$name")
echo "$zip"
