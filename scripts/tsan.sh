#!/usr/bin/env bash
# Builds the concurrency tests and the CLAP with its host tests with clang under ThreadSanitizer in
# build-tsan/ and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELOVST_SANITIZE_THREAD=ON \
  -DQUELOVST_BUILD_BENCHMARKS=OFF
cmake --build build-tsan --parallel "$(nproc 2>/dev/null || echo 2)" --target quelovst-concurrency-tests \
  quelovst-clap-host-tests
cd build-tsan
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" xvfb-run -a ctest --output-on-failure -L 'concurrency|clap'
