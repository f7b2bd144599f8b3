#!/usr/bin/env bash
# Configures and builds the project in build/ (Release). Extra arguments go to cmake --build,
# e.g. --target quelovst-render.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs" "$@"
