#!/usr/bin/env bash
# Cross-builds Quelovst for 64-bit Windows with MinGW-w64 in build-windows/: the standalone
# Quelovst.exe, Quelovst.vst3 (a bundle folder), Quelovst.clap, quelovst-render.exe,
# quelovst-snapshot.exe, their tests and the installer Quelovst-VERSION-win64-setup.exe; then runs
# the Windows tests under Wine (scripts/test-windows.sh).
# Usage: scripts/build-windows.sh [--no-tests] [JUCE_DIR]   (default JUCE_DIR: ../shared/juce-7.0.12;
# JUCE 8 refuses MinGW)
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=true
if [ "${1:-}" = "--no-tests" ]; then
  run_tests=false
  shift
fi
juce_dir="${1:-../shared/juce-7.0.12}"
# A clone finds the tree beside the one it was cloned from, as the build finds clap-juce-extensions.
if [ $# -eq 0 ] && [ ! -f "$juce_dir/modules/juce_core/juce_core.h" ]; then
  origin="$(git config --get remote.origin.url 2>/dev/null || true)"
  origin="${origin#file://}"
  if [ -n "$origin" ] && [ -d "$origin" ]; then
    juce_dir="$origin/../shared/juce-7.0.12"
  fi
fi
if [ ! -f "$juce_dir/modules/juce_core/juce_core.h" ]; then
  echo "build-windows: '$juce_dir' is not a JUCE source tree; give JUCE 7.0.12's path as the argument" >&2
  exit 2
fi
juce_dir="$(cd "$juce_dir" && pwd)"

scripts/install-deps.sh windows
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64.toolchain.cmake -DCMAKE_BUILD_TYPE=Release \
  -DQUELOVST_JUCE_SOURCE_DIR="$juce_dir" -DQUELOVST_BUILD_BENCHMARKS=OFF
cmake --build build-windows --parallel "$jobs"

if $run_tests; then
  scripts/test-windows.sh
fi
