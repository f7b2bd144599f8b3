#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer and UndefinedBehaviorSanitizer, together with the
# libFuzzer targets, in build-asan/, and runs the whole test suite there. scripts/fuzz.sh uses the same
# build for the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELOVST_FUZZ=ON \
  -DQUELOVST_BUILD_BENCHMARKS=OFF
# The plug-in wrappers add nothing the tests reach; the tests, the tools they run and the fuzz targets.
cmake --build build-asan --parallel "$jobs" --target quelovst-tests quelovst-dsp-tests quelovst-exhaustive-tests quelovst-realtime-tests \
  quelovst-concurrency-tests quelovst-rtsan-tests quelovst-fuzz-all

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
cd build-asan
# The exhaustive test runs 2^32 inputs, which the sanitizers would take hours over; the Release suite
# and the Windows build run it.
xvfb-run -a ctest --output-on-failure --parallel "$jobs" -E '^StandaloneApp\.' -LE exhaustive
