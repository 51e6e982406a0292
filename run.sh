#!/usr/bin/env bash
# Installs what is missing, builds and starts the dashboard. Extra arguments go to the app
# (for example --platform Win, --simulator).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_BENCH=OFF >/dev/null
cmake --build build --target kestrova
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  echo "No display found: running offscreen."
fi
exec build/app/kestrova "$@"
