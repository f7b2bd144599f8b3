#!/usr/bin/env bash
# The installer in a fresh Wine prefix: a silent install puts every file where hosts and users
# look, the installed renderer renders a factory sound, and a silent uninstall leaves the prefix as
# it found it, its registry included. With CLAP_HOST_TESTS and VST3_HOST_TESTS (the Windows build's
# CLAP host and JUCE host tests), the installed CLAP and VST3 also play in those hosts, bit for bit as
# the renderer plays.
# Usage: installer-installs-and-uninstalls.sh SETUP.exe [CLAP_HOST_TESTS.exe [VST3_HOST_TESTS.exe]]
set -euo pipefail
setup="$1"
clap_host="${2:-}"
vst3_host="${3:-}"
prefix="$(mktemp -d)"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

fail() {
  echo "installer: $*" >&2
  exit 1
}

wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
c="$prefix/drive_c"
# What the prefix holds, but for what Wine changes itself while programs run.
files() {
  (cd "$c" && find . \( -type f -o -type l -o -type d \) -not -path "./users/*/Temp*" -not -path "./windows/*" | sort)
}
registry() {
  wine reg query 'HKLM\Software\Quelovst' 2>/dev/null || true
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quelovst' 2>/dev/null || true
}
files >"$prefix/before.txt"
registry >"$prefix/registry-before.txt"

wine "$(winepath -w "$setup")" /S </dev/null >/dev/null 2>&1
wineserver -w

program="$c/Program Files/Quelovst"
for file in "$program/Quelovst.exe" "$program/quelovst-render.exe" "$program/quelovst-snapshot.exe" \
  "$program/LICENSE.txt" "$program/Uninstall.exe" "$program/presets/factory-library.json" \
  "$program/presets/quelo-library.json" "$program/pcm-bank/pcm_bank.json" "$program/pcm-bank/kick.wav" \
  "$c/Program Files/Common Files/VST3/Quelovst.vst3/Contents/x86_64-win/Quelovst.vst3" \
  "$c/Program Files/Common Files/CLAP/Quelovst.clap" \
  "$c/ProgramData/VST3 Presets/Quelovst/Quelovst/Bass/Acid Squelch.vstpreset" \
  "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quelovst/Quelovst.lnk"; do
  [ -s "$file" ] || fail "missing after the install: ${file#"$c/"}"
done
wine reg query 'HKLM\Software\Quelovst' /v InstallDir 2>/dev/null | grep -q 'C:\\Program Files\\Quelovst' ||
  fail "the install folder is not recorded for the plug-ins"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quelovst' /v QuietUninstallString \
  2>/dev/null | grep -q 'Uninstall.exe" /S' || fail "no uninstaller is registered"

installed=$(cd "$c" && diff <(cat "$prefix/before.txt") <(files) | grep -c '^>' || true)

# The installed renderer renders the first factory sound, which it finds by its own folder.
wine 'C:\Program Files\Quelovst\quelovst-render.exe' --preset 'C:\Program Files\Quelovst\presets\factory-library.json' \
  --index 0 --note 48:0:1 --out 'C:\users\Public\first.wav' </dev/null >/dev/null 2>"$prefix/render.txt" ||
  fail "the installed renderer failed: $(cat "$prefix/render.txt")"
[ "$(stat -c %s "$c/users/Public/first.wav")" -gt 100000 ] || fail "the installed renderer wrote no sound"
rm "$c/users/Public/first.wav"
if [ -n "$clap_host" ]; then
  QUELOVST_CLAP_BUNDLE='C:\Program Files\Common Files\CLAP\Quelovst.clap' \
    QUELOVST_EXPECTED_FACTORY_LIBRARY='C:\Program Files\Quelovst\presets\factory-library.json' xvfb-run -a wine "$clap_host" \
    --gtest_filter='Clap.TheBundleDescribesOneInstrument:Clap.PlaysAPhraseBitIdenticalToTheRenderer*:ClapPresets.TheDiscovery*' \
    </dev/null >"$prefix/clap.txt" 2>&1 || fail "the installed CLAP failed in the host: $(tail -20 "$prefix/clap.txt")"
  grep -q '\[  PASSED  \] 3 tests' "$prefix/clap.txt" || fail "the installed CLAP was not tried: $(tail -5 "$prefix/clap.txt")"
fi
if [ -n "$vst3_host" ]; then
  QUELOVST_VST3_BUNDLE='C:\Program Files\Common Files\VST3\Quelovst.vst3' \
    QUELOVST_VST3_PRESETS='C:\ProgramData\VST3 Presets' xvfb-run -a wine "$vst3_host" \
    --gtest_filter='EveryFormat/HostPlayback.*:FactoryPresetsInHost.EachVst3PresetFileLoadsItsRowsValues' \
    </dev/null >"$prefix/vst3.txt" 2>&1 || fail "the installed VST3 failed in JUCE's hosting: $(tail -20 "$prefix/vst3.txt")"
  grep -q '\[  PASSED  \] 2 tests' "$prefix/vst3.txt" ||
    fail "the installed VST3 and its presets were not tried: $(tail -5 "$prefix/vst3.txt")"
fi

wine 'C:\Program Files\Quelovst\Uninstall.exe' /S </dev/null >/dev/null 2>&1
wineserver -w
# The uninstaller runs from a copy of itself, which is gone once it ends.
sleep 2
wineserver -w
files >"$prefix/after.txt"
registry >"$prefix/registry-after.txt"
if ! diff -u "$prefix/before.txt" "$prefix/after.txt" >"$prefix/left.txt"; then
  fail "the uninstall left or removed files: $(grep '^[+-]\.' "$prefix/left.txt" | head -20)"
fi
diff -u "$prefix/registry-before.txt" "$prefix/registry-after.txt" >/dev/null || fail "the uninstall left registry keys"
echo "installer: $installed files and folders installed, a factory sound rendered${clap_host:+, the CLAP played}${vst3_host:+, the VST3 played}, all removed again"
