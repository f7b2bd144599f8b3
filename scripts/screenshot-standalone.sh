#!/usr/bin/env bash
# Builds the standalone application, starts it on a virtual X display and saves a picture of its
# window. Usage: scripts/screenshot-standalone.sh [OUT.png [ZOOM_PERCENT]]
# (default docs/images/standalone.png at 100 %)
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-docs/images/standalone.png}"
scripts/install-deps.sh test
scripts/build.sh --target Quelovst_Standalone >/dev/null
tests/standalone/show-window.sh "$PWD/build/Quelovst_artefacts/Release/Standalone/Quelovst" "$out" "${2:-100}"
