#!/usr/bin/env bash
# Builds the real-time test with clang 22 under RealtimeSanitizer in build-rtsan/ and runs it:
# processBlock is marked nonblocking, and the sanitizer stops the test at the first allocation,
# free, lock or I/O made inside it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
CC=clang-22 CXX=clang++-22 cmake -S . -B build-rtsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUELOVST_SANITIZE_REALTIME=ON -DQUELOVST_BUILD_BENCHMARKS=OFF
cmake --build build-rtsan --parallel "$(nproc 2>/dev/null || echo 2)" --target quelovst-rtsan-tests
cd build-rtsan
RTSAN_OPTIONS="halt_on_error=true" xvfb-run -a ctest --output-on-failure -L realtime
