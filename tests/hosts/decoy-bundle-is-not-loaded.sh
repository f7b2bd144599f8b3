#!/usr/bin/env bash
# A Quelovst bundle with the same URI in ~/.lv2 must not be what the host tests see: JUCE's LV2
# hosting searches ~/.lv2 first. This puts a copy of the bundle under test there as a decoy and runs
# the load check twice: with the installed plug-ins visible, where lilv must meet the decoy (which
# of two bundles of one URI then gives the plug-in's code is lilv's choice, and not always the
# first), and as the host tests always run, where the check must pass without the decoy in sight.
#   decoy-bundle-is-not-loaded.sh HOST_TESTS BUNDLE.lv2
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 HOST_TESTS BUNDLE.lv2" >&2
  exit 2
fi
host_tests="$1"
bundle="$(cd "$2" && pwd)"
check='EveryFormat/HostSearch.LoadsTheBundleUnderTest/LV2'

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir "$home/.lv2"
cp -r "$bundle" "$home/.lv2/QuelovstDecoy.lv2"
export HOME="$home"
export QUELOVST_LV2_BUNDLE="$bundle"

QUELOVST_HOST_TESTS_SEARCH_EVERYWHERE=1 "$host_tests" --gtest_filter="$check" >"$home/everywhere.log" 2>&1 || true
if ! grep -q "$home/.lv2/QuelovstDecoy.lv2/" "$home/everywhere.log"; then
  echo "decoy test: with ~/.lv2 searched, the decoy was not met, so the test proves nothing" >&2
  cat "$home/everywhere.log" >&2
  exit 1
fi

"$host_tests" --gtest_filter="$check" >"$home/hidden.log" 2>&1 || { cat "$home/hidden.log" >&2; exit 1; }
if grep -q "QuelovstDecoy" "$home/hidden.log"; then
  echo "decoy test: the host tests met the decoy in ~/.lv2" >&2
  cat "$home/hidden.log" >&2
  exit 1
fi
cat "$home/hidden.log"
