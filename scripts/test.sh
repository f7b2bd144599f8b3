#!/usr/bin/env bash
# Installs what is missing, builds everything in Release and runs the whole test suite under a virtual
# X display (JUCE's window code needs one), after checking that the C++ files are formatted as
# .clang-format says; then the sanitizer builds and a bounded fuzzing run:
#   - the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer (scripts/sanitize.sh),
#   - each fuzz target for 60 s (scripts/fuzz.sh),
#   - the concurrency tests under ThreadSanitizer (scripts/tsan.sh),
#   - the real-time test under RealtimeSanitizer (scripts/rtsan.sh),
#   - the Windows build, cross-built with MinGW-w64, and its tests under Wine (scripts/build-windows.sh).
# The Release suite includes the host tests: the built VST3 and LV2 bundles in JUCE's plug-in
# hosting, and the LV2 bundle in jalv on a dummy JACK server.
# With --quick, only the Release suite runs (a few minutes); other arguments go to its ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
if [ "${1:-}" = "--quick" ]; then
  quick=true
  shift
fi

scripts/install-deps.sh test
scripts/check-format.sh
scripts/build.sh

(cd build && xvfb-run -a ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" "$@")
if $quick; then
  exit 0
fi

scripts/sanitize.sh
scripts/fuzz.sh 60
scripts/tsan.sh
scripts/rtsan.sh
scripts/build-windows.sh
