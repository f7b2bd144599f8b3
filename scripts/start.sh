#!/usr/bin/env bash
# Installs what is missing, builds the standalone application in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh app
scripts/build.sh --target Quelovst_Standalone

app="build/Quelovst_artefacts/Release/Standalone/Quelovst"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Built $app, but there is no display to show its window."
  echo "Without a display, render sound with the headless renderer instead:"
  echo "  scripts/build.sh --target quelovst-render"
  echo "  build/tools/render/quelovst-render --note 69:0:1 --out a.wav"
  exit 0
fi
exec "$app" "$@"
