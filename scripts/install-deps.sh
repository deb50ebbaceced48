#!/usr/bin/env bash
# Installs every Debian package Pelgrane needs to build, test and run.
# Idempotent: packages already present are skipped; apt-get runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build ccache
  libcurl4-openssl-dev libboost1.81-dev libboost-regex1.81-dev zlib1g-dev libzip-dev libssl-dev openssl
  libopencc-dev libopencc-data opencc
  qt6-base-dev qt6-webengine-dev qt6-tools-dev libgl-dev qt6-translations-l10n
  libxlsxwriter-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  clang libclang-rt-dev clang-format
  xvfb xauth ca-certificates xdg-user-dirs
  dpkg-dev
  chromium
  fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
