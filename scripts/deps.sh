#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those missing.
# Packages given as arguments are installed as well (scripts/fuzz.sh adds clang).
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
      libbenchmark-dev fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-dseg
      fonts-comfortaa libqt6dbus6 dbus-daemon "$@")
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
