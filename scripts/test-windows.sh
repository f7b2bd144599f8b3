#!/usr/bin/env bash
# Runs the Windows build's tests under Wine (scripts/build-windows.sh builds it):
#   - the unit and tool tests, cross-built, under ctest (label windows);
#   - the renderer against this machine's Linux renderer: every factory sound (--all) and every
#     golden sound, sample by sample, each within -120 dB unless tests/windows/render-bounds.txt
#     gives it a bound of its own, with the reason;
#   - Ctrl+C in the renderer while it writes;
#   - the standalone window, pictured and compared with the Linux window;
#   - the installer, silently installed and uninstalled in a fresh Wine prefix.
# The Linux programs it compares with are built in build/ when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt 2>/dev/null || true)"
setup="build-windows/Quelovst-$version-win64-setup.exe"
if [ -z "$version" ] || [ ! -f "$setup" ]; then
  echo "test-windows: build-windows/ holds no Windows build; run scripts/build-windows.sh" >&2
  exit 2
fi
scripts/install-deps.sh windows
scripts/install-deps.sh app
jobs=$(nproc 2>/dev/null || echo 2)
scripts/build.sh --target quelovst-render quelovst-tests quelovst-compare-renders Quelovst_Standalone

root="$(pwd)"
export WINEPREFIX="$root/build-windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work="$root/build-windows/wine-tests"
rm -rf "$work"
mkdir -p "$work"
started=$(date +%s)

echo "== the tests under Wine"
# Wine's own services start with the first program and keep its output open: they are started here
# with none, so that ctest's reading of each test's output ends with the test.
(cd build-windows && xvfb-run -a bash -c '
  wineboot -i </dev/null >/dev/null 2>&1
  wineserver -p
  trap "wineserver -k" EXIT
  wine cmd /c exit </dev/null >/dev/null 2>&1
  ctest -L windows --output-on-failure --parallel '"$jobs"' --timeout 300')

echo "== the renders against Linux's"
compare=(build/tests/quelovst-compare-renders)
bounds=tests/windows/render-bounds.txt
# Ten seconds each: where a sound fades below -90 dBFS may differ by a sample between the systems.
build/tools/render/quelovst-render --preset examples/presets/factory-library.json --all --length 10 \
  --out-dir "$work/factory-linux" 2>/dev/null
wine build-windows/tools/render/quelovst-render.exe --preset "Z:$root/examples/presets/factory-library.json" --all \
  --length 10 --out-dir "Z:$work/factory-windows" </dev/null 2>/dev/null
"${compare[@]}" "$work/factory-linux" "$work/factory-windows" -120 "$bounds" | tee "$work/factory.md"
QUELOVST_GOLDEN_OUT="$work/golden-linux" build/tests/quelovst-tests --gtest_also_run_disabled_tests \
  --gtest_filter='GoldenRender.DISABLED_WritesEverySoundToTheFolderQUELOVST_GOLDEN_OUTNames' >/dev/null
QUELOVST_GOLDEN_OUT="Z:$work/golden-windows" xvfb-run -a wine build-windows/tests/windows/quelovst-tests.exe \
  --gtest_also_run_disabled_tests --gtest_filter='GoldenRender.DISABLED_WritesEverySoundToTheFolderQUELOVST_GOLDEN_OUTNames' \
  </dev/null >/dev/null
"${compare[@]}" "$work/golden-linux" "$work/golden-windows" -120 "$bounds" | tee "$work/golden.md"

echo "== Ctrl+C in the renderer"
tests/windows/ctrl-c-removes-the-temporary-file.sh build-windows/tools/render/quelovst-render.exe

echo "== the standalone window"
tests/standalone/show-window.sh build/Quelovst_artefacts/Release/Standalone/Quelovst "$work/window-linux.png"
tests/windows/show-window-under-wine.sh build-windows/Quelovst_artefacts/Release/Standalone/Quelovst.exe \
  "$work/window-windows.png"
size_linux=$(identify -format '%wx%h' "$work/window-linux.png")
size_windows=$(identify -format '%wx%h' "$work/window-windows.png")
if [ "$size_linux" != "$size_windows" ]; then
  echo "test-windows: the Windows window is $size_windows, the Linux one $size_linux" >&2
  exit 1
fi
# The same layout: only text edges may differ, as the two systems smooth glyphs otherwise.
differing=$(compare -metric AE -fuzz 20% "$work/window-linux.png" "$work/window-windows.png" "$work/window-difference.png" \
  2>&1 >/dev/null || true)
if ! [[ $differing =~ ^[0-9]+$ ]]; then
  echo "test-windows: the pictures could not be compared: $differing" >&2
  exit 1
fi
pixels=$(($(identify -format '%w * %h' "$work/window-linux.png")))
echo "window: $size_windows as on Linux; $differing of $pixels pixels differ by more than 20 %"
if [ "$differing" -gt $((pixels / 100)) ]; then
  echo "test-windows: more than 1 % of the window differs from Linux's (see $work/window-difference.png)" >&2
  exit 1
fi

echo "== the installer"
tests/windows/installer-installs-and-uninstalls.sh "$setup" \
  "$root/build-windows/tests/windows/quelovst-clap-host-tests.exe" \
  "$root/build-windows/tests/windows/quelovst-host-tests_artefacts/Release/quelovst-host-tests.exe"

echo "test-windows: all passed in $(($(date +%s) - started)) s"
