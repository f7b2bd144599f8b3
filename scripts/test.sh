#!/usr/bin/env bash
# Installs what is missing, builds everything in Release and runs the whole test suite.
# The tests run under a virtual X display, since JUCE's editor code needs one.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh

cd build
xvfb-run -a ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" "$@"
