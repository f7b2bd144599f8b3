#!/usr/bin/env bash
# Builds everything against a JUCE 8 source tree in build-juce8/ and runs the whole test suite.
# Usage: scripts/test-juce8.sh [JUCE_DIR]    (default: ../shared/juce-8.0.12)
# The default build, and CI, use Debian's JUCE 7 package (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

juce_dir="${1:-../shared/juce-8.0.12}"
if [ ! -f "$juce_dir/modules/juce_core/juce_core.h" ]; then
  echo "test-juce8: '$juce_dir' is not a JUCE source tree; give its path as the first argument" >&2
  exit 2
fi
juce_dir="$(cd "$juce_dir" && pwd)"

scripts/install-deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-juce8 -DCMAKE_BUILD_TYPE=Release -DQUELOVST_JUCE_SOURCE_DIR="$juce_dir"
cmake --build build-juce8 --parallel "$jobs"

cd build-juce8
xvfb-run -a ctest --output-on-failure --parallel "$jobs"
