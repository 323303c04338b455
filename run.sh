#!/usr/bin/env bash
# Installs what is missing, builds and starts Fulgara Simulator.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh fulgara-simulator
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "There is no display to show the program's windows on (DISPLAY is not set)."
  echo "Start it under a virtual display instead:"
  echo "  xvfb-run -a ./build/src/program/fulgara-simulator"
  exit 1
fi
exec ./build/src/program/fulgara-simulator "$@"
