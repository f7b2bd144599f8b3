#!/usr/bin/env bash
# A Quelovst bundle with the same URI in ~/.lv2 must not be what the host tests load: JUCE's LV2
# hosting searches ~/.lv2 first and keeps the first bundle of a URI. This puts a copy of the bundle
# under test there as a decoy and runs the load check twice: with the installed plug-ins visible,
# where the check must catch the decoy, and as the host tests always run, where it must pass.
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

if QUELOVST_HOST_TESTS_SEARCH_EVERYWHERE=1 "$host_tests" --gtest_filter="$check" >"$home/everywhere.log" 2>&1; then
  echo "decoy test: with ~/.lv2 searched, the check passed although a decoy was there" >&2
  cat "$home/everywhere.log" >&2
  exit 1
fi
if ! grep -q "loaded from $home/.lv2/QuelovstDecoy.lv2/" "$home/everywhere.log"; then
  echo "decoy test: with ~/.lv2 searched, the check failed but did not name the decoy" >&2
  cat "$home/everywhere.log" >&2
  exit 1
fi

"$host_tests" --gtest_filter="$check"
