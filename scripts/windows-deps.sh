#!/usr/bin/env bash
# Cross-builds the Windows (MinGW-w64) libraries Pelgrane links against, from Debian's own source
# packages at Debian's versions (OpenCC: from its npm package, see build_opencc), into a prefix
# outside the checkout:
#   /var/cache/pelgrane/windows-deps-<first 12 hex digits of the SHA-256 of this script and of
#                                     scripts/opencc/CMakeLists.txt>
# Changing either therefore starts a fresh prefix; unchanged ones find every package
# done-marked and do nothing. Each package is built once and marked in <prefix>/.done/<name>
# (the file holds how many seconds the build took).
#
#   scripts/windows-deps.sh            build whatever is missing
#   scripts/windows-deps.sh --prefix   print the prefix and exit
#   scripts/windows-deps.sh --only NAME...   build only the named packages (in the usual order)
#
# Runs as root (apt-get). Packages are built in the order below: the small libraries first, so the
# core can be cross-built long before Qt (about 1100 build steps) is done.
set -euo pipefail
shopt -s inherit_errexit

script_path=$(readlink -f "${BASH_SOURCE[0]}")
opencc_list=$(dirname "$script_path")/opencc/CMakeLists.txt
hash=$(cat "$script_path" "$opencc_list" | sha256sum | cut -c1-12)
cache_root=${PELGRANE_WINDOWS_CACHE:-/var/cache/pelgrane}
prefix=$cache_root/windows-deps-$hash
work=$cache_root/windows-deps-$hash-work
jobs=${PELGRANE_WINDOWS_JOBS:-2}
triple=x86_64-w64-mingw32

all_packages=(toolchain headers openssl curl libzip libxlsxwriter opencc googletest qt6-base)

if [ "${1:-}" = "--prefix" ]; then
  echo "$prefix"
  exit 0
fi
selected=("${all_packages[@]}")
if [ "${1:-}" = "--only" ]; then
  shift
  selected=("toolchain" "$@")
fi

log() { echo "[windows-deps $(date -u +%H:%M:%S)] $*" >&2; }

mkdir -p "$prefix/.done" "$work/build"

# A CMake toolchain file for the libraries themselves; Pelgrane's own lives in cmake/.
deps_toolchain=$work/toolchain.cmake
write_deps_toolchain() {
  cat > "$deps_toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH $prefix /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

cmake_cross() {  # cmake_cross SOURCE BUILD [options...]
  local src=$1 build=$2
  shift 2
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$deps_toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" "$@"
  cmake --build "$build" -j"$jobs"
  cmake --install "$build"
}

# Debian source package NAME unpacked once under $cache_root/sources/NAME (shared by every prefix,
# never patched in place: builds that change sources copy them first); prints the source folder.
debian_source() {
  local name=$1 dir=$cache_root/sources/$1
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    # A security update's source may be missing from the mirror: then the release's own.
    local suite
    if ! (cd "$dir" && apt-get source -q "$name" >&2); then
      for suite in $(sed -n 's/^Suites://p' /etc/apt/sources.list.d/pelgrane-deb-src.sources); do
        rm -rf "${dir:?}"/*
        (cd "$dir" && apt-get source -q "$name/$suite" >&2) && break
      done
    fi
    [ -n "$(find "$dir" -mindepth 1 -maxdepth 1 -type d)" ] || { log "no source for $name"; exit 1; }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

# deb-src made from the machine's own deb822 sources: same URIs and suites, Types: deb-src.
enable_deb_src() {
  local target=/etc/apt/sources.list.d/pelgrane-deb-src.sources
  [ -f "$target" ] && return 0
  local origin=/etc/apt/sources.list.d/debian.sources
  if [ ! -f "$origin" ]; then
    origin=$(grep -l '^Types:.*\bdeb\b' /etc/apt/sources.list.d/*.sources | head -n1)
  fi
  sed -e 's/^Types:.*/Types: deb-src/' "$origin" > "$target"
  apt-get update -q >&2
}

build_toolchain() {
  local needed=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                wine64 libz-mingw-w64-dev dpkg-dev cmake ninja-build pkg-config perl make
                qt6-base-dev qt6-base-dev-tools libopencc-data)
  local missing=()
  for p in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q \
      --no-install-recommends "${missing[@]}" >&2
  fi
  enable_deb_src
}

# Header-only libraries (Boost 1.81, whose Regex is header-only; cpp-httplib; CLI11) unpacked
# from Debian's binary packages into the prefix, without installing them on the host.
build_headers() {
  local dir=$work/headers
  rm -rf "$dir"
  mkdir -p "$dir/debs" "$dir/root" "$prefix/include"
  (cd "$dir/debs" && apt-get download -q libboost1.81-dev libcpp-httplib-dev libcli11-dev >&2)
  for deb in "$dir"/debs/*.deb; do dpkg-deb -x "$deb" "$dir/root"; done
  cp -a "$dir/root/usr/include/." "$prefix/include/"
  # CLI11's package file finds the headers relative to itself.
  mkdir -p "$prefix/share/cmake"
  cp -a "$dir/root/usr/share/cmake/CLI11" "$prefix/share/cmake/"
}

build_openssl() {
  local src
  src=$(debian_source openssl)
  local build=$work/build/openssl
  rm -rf "$build"
  cp -a "$src" "$build"
  (cd "$build" &&
    ./Configure mingw64 --cross-compile-prefix=$triple- --prefix="$prefix" --libdir=lib \
      shared no-tests >&2 &&
    make -j"$jobs" build_libs >&2 &&
    make install_dev >&2)
}

build_curl() {
  local src
  src=$(debian_source curl)
  cmake_cross "$src" "$work/build/curl" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DCURL_USE_OPENSSL=ON -DCURL_USE_SCHANNEL=OFF -DCURL_ZLIB=ON \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_MANUAL=OFF -DCURL_DISABLE_LDAP=ON \
    -DOPENSSL_ROOT_DIR="$prefix"
}

build_libzip() {
  local src
  src=$(debian_source libzip)
  cmake_cross "$src" "$work/build/libzip" -DBUILD_SHARED_LIBS=ON -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON
}

build_libxlsxwriter() {
  local src
  src=$(debian_source libxlsxwriter)
  cmake_cross "$src" "$work/build/libxlsxwriter" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF
}

# The library only: the dictionaries are architecture-independent and come from Debian's
# libopencc-data at run time (building them here would run a cross-built tool).
# Debian's OpenCC source package is missing from the mirror, so the sources come from the npm
# package `opencc`, which carries OpenCC's C++ library with its bundled marisa 0.2.6, rapidjson
# and darts-clone, built by our own scripts/opencc/CMakeLists.txt (the package has no CMake files).
# Debian 12 has 1.1.6, which npm never got; 1.1.3 is the nearest whose library is the same where
# it counts: 1.1.3 → 1.1.6 changed only text-dictionary parsing, a parameter's passing and an
# error message, nothing on the paths that read Debian's .ocd2 files and JSON configurations,
# while 1.1.8 reworked the configuration's file search and SimpleConverter.
# PELGRANE_OPENCC_GIT, if set, names a clone of OpenCC's own repository: the tag of Debian's
# upstream version is then built with OpenCC's own CMake files instead.
opencc_npm_version=1.1.3
opencc_npm_sha256=3c03b0c845df135fe39f3360e5b09544a5ad15e9b9d1f0133f7e486a24ecf7ff
build_opencc() {
  if [ -n "${PELGRANE_OPENCC_GIT:-}" ]; then
    build_opencc_git
    return
  fi
  local dir=$cache_root/sources/opencc-npm-$opencc_npm_version
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    if ! command -v npm > /dev/null; then
      apt-get update -q >&2
      DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q \
        --no-install-recommends npm >&2
    fi
    (cd "$dir" && npm pack --silent "opencc@$opencc_npm_version" >&2)
    local tarball=$dir/opencc-$opencc_npm_version.tgz
    echo "$opencc_npm_sha256  $tarball" | sha256sum -c --quiet - >&2 ||
      { log "opencc-$opencc_npm_version.tgz is not the tarball this script was written for"; exit 1; }
    tar -xzf "$tarball" -C "$dir"
    touch "$dir/.unpacked"
  fi
  cmake_cross "$(dirname "$script_path")/opencc" "$work/build/opencc-npm" -DBUILD_SHARED_LIBS=ON \
    -DOPENCC_SOURCE_DIR="$dir/package" -DOPENCC_VERSION="$opencc_npm_version"
}

build_opencc_git() {
  local version src
  version=$(apt-cache showsrc opencc | sed -n 's/^Version: \([0-9.]*\).*/\1/p' | head -n1)
  src=$cache_root/sources/opencc-git/OpenCC-$version
  if [ ! -f "$src/CMakeLists.txt" ]; then
    mkdir -p "$src"
    git --git-dir="$PELGRANE_OPENCC_GIT" archive "ver.$version" | tar -x -C "$src"
  fi
  rm -rf "$work/opencc-source"
  cp -a "$src" "$work/opencc-source"
  sed -i -e 's/^ *add_subdirectory(data)/# &/' "$work/opencc-source/CMakeLists.txt"
  cmake_cross "$work/opencc-source" "$work/build/opencc" -DBUILD_SHARED_LIBS=ON -DBUILD_DOCUMENTATION=OFF \
    -DENABLE_GTEST=OFF -DENABLE_BENCHMARK=OFF -DENABLE_DARTS=ON -DBUILD_PYTHON=OFF \
    -DUSE_SYSTEM_MARISA=OFF -DUSE_SYSTEM_RAPIDJSON=OFF -DUSE_SYSTEM_TCLAP=OFF \
    -DUSE_SYSTEM_DARTS=OFF
}

build_googletest() {
  local src
  src=$(debian_source googletest)
  cmake_cross "$src" "$work/build/googletest" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON \
    -DINSTALL_GTEST=ON
}

# Qt base 6.4.2 with Debian's host tools. Two traps: Debian's source lacks 3rdparty/wintab, so
# tablet events are off; the windows platform plugin needs OpenGL on (it becomes dynamic OpenGL).
build_qt6-base() {
  local src
  src=$(debian_source qt6-base)
  cmake_cross "$src" "$work/build/qt6-base" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF -DBUILD_WITH_PCH=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON -DFEATURE_openssl=OFF
}

write_deps_toolchain
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
log "prefix $prefix"
for name in "${all_packages[@]}"; do
  wanted=0
  for s in "${selected[@]}"; do [ "$s" = "$name" ] && wanted=1; done
  [ $wanted -eq 1 ] || continue
  if [ -f "$prefix/.done/$name" ]; then
    log "$name: done before ($(cat "$prefix/.done/$name") s)"
    continue
  fi
  log "$name: building"
  start=$(date +%s)
  "build_$name"
  echo $(( $(date +%s) - start )) > "$prefix/.done/$name"
  log "$name: done in $(cat "$prefix/.done/$name") s"
done
log "all requested packages are in $prefix"
