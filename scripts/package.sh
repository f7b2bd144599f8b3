#!/usr/bin/env bash
# Installs what building needs, builds in Release and makes the Debian package:
# build/quelovst_<version>_amd64.deb. Install it with: sudo apt install ./build/quelovst_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh app
scripts/build.sh --target quelovst-installable # what is installed, without the tests and benchmarks
(cd build && cpack -G DEB)
