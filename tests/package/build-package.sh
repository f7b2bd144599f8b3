#!/usr/bin/env bash
# Builds the Debian package from a configured, built tree into OUT and unpacks it into OUT/root,
# as dpkg would install it, for the other package tests.
#   build-package.sh BUILD_DIR OUT
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT" >&2
  exit 2
fi
build="$1"
out="$2"

rm -rf "$out"
mkdir -p "$out"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  echo "package test: cpack failed" >&2
  cat "$out/cpack.log" >&2
  exit 1
fi
debs=("$out"/quelovst_*_amd64.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package test: expected one quelovst_<version>_amd64.deb in $out, found: ${debs[*]}" >&2
  exit 1
fi
dpkg-deb -x "${debs[0]}" "$out/root"
echo "built ${debs[0]} ($(stat -c %s "${debs[0]}") bytes)"
