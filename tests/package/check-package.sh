#!/usr/bin/env bash
# One check of the package that build-package.sh made in OUT.
#   check-package.sh contents OUT VERSION SOURCE_DIR
#   check-package.sh prefix OUT BUILD_DIR
#   check-package.sh tools OUT BUILT_RENDERER BUILT_SNAPSHOT
#   check-package.sh lv2 OUT URI
#   check-package.sh metadata OUT
#   check-package.sh lintian OUT
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 contents|prefix|tools|lv2|metadata|lintian OUT [ARGS...]" >&2
  exit 2
fi
check="$1"
out="$2"
shift 2
deb="$(echo "$out"/quelovst_*_amd64.deb)"
root="$out/root"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work" # nothing of the user's own plug-ins or settings takes part
failed=0
fail() {
  echo "package test ($check): $*" >&2
  failed=1
}

case "$check" in
contents)
  version="$1"
  source="$2"
  dpkg-deb --fsys-tarfile "$deb" | tar -t >"$work/list"
  # Every path that installing promises; plug-in object names differ between JUCE versions.
  required=(
    '\./usr/bin/quelovst' '\./usr/bin/quelovst-render' '\./usr/bin/quelovst-snapshot'
    '\./usr/lib/vst3/Quelovst\.vst3/Contents/x86_64-linux/Quelovst\.so'
    '\./usr/lib/lv2/Quelovst\.lv2/manifest\.ttl' '\./usr/lib/lv2/Quelovst\.lv2/dsp\.ttl'
    '\./usr/lib/lv2/Quelovst\.lv2/[^/]*\.so'
    '\./usr/share/applications/org\.quelovst\.Quelovst\.desktop'
    '\./usr/share/icons/hicolor/scalable/apps/org\.quelovst\.Quelovst\.svg'
    '\./usr/share/metainfo/org\.quelovst\.Quelovst\.metainfo\.xml'
    '\./usr/share/man/man1/quelovst\.1\.gz' '\./usr/share/man/man1/quelovst-render\.1\.gz'
    '\./usr/share/man/man1/quelovst-snapshot\.1\.gz'
    '\./usr/share/doc/quelovst/copyright' '\./usr/share/doc/quelovst/changelog\.gz'
    '\./usr/share/doc/quelovst/README\.md\.gz'
    '\./usr/share/quelovst/presets/quelo-library\.json' '\./usr/share/quelovst/presets/pcm-pluck\.json'
    '\./usr/share/quelovst/presets/legacy-lead\.json' '\./usr/share/quelovst/pcm-bank/pcm_bank\.json'
    '\./usr/share/quelovst/pcm-bank/keys_c4\.wav' '\./usr/share/quelovst/pcm-bank/bass_e2\.wav'
    '\./usr/share/quelovst/pcm-bank/bass_g3\.wav' '\./usr/share/quelovst/pcm-bank/kick\.wav'
  )
  for size in 16 24 32 48 64 128 256 512; do
    required+=("\./usr/share/icons/hicolor/${size}x${size}/apps/org\.quelovst\.Quelovst\.png")
  done
  if [ "${3:-}" = clap ]; then
    required+=('\./usr/lib/clap/Quelovst/Quelovst\.clap')
  fi
  for preset in "$source"/examples/presets/*.json; do
    required+=("\./usr/share/quelovst/presets/$(basename "$preset" | sed 's/\./\\./g')")
  done
  for path in "${required[@]}"; do
    grep -Eqx "$path" "$work/list" || fail "the package lacks $path"
  done
  # One preset per factory sound for each of the two hosts' preset menus.
  sounds="$(grep -c '"name":' "$source/examples/presets/factory-library.json")"
  lv2_presets="$(grep -Ecx '\./usr/lib/lv2/Quelovst\.lv2/preset-[a-z0-9-]+\.ttl' "$work/list" || true)"
  [ "$lv2_presets" -eq "$sounds" ] || fail "the LV2 bundle holds $lv2_presets presets for $sounds factory sounds"
  vst3_presets="$(grep -Ecx '\./usr/share/vst3/presets/Quelovst/Quelovst/[^/]+/[^/]+\.vstpreset' "$work/list" || true)"
  [ "$vst3_presets" -eq "$sounds" ] || fail "the package holds $vst3_presets VST3 presets for $sounds factory sounds"
  outside="$(grep -Ev '^\./$|^\./usr/' "$work/list" || true)"
  [ -z "$outside" ] || fail "the package installs outside /usr: $outside"
  for size in 16 256; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/org.quelovst.Quelovst.png" |
      grep -q "PNG image data, $size x $size" || fail "the ${size}x${size} icon is not a $size x $size PNG"
  done

  field() { dpkg-deb --field "$deb" "$1"; }
  [ "$(field Package)" = quelovst ] || fail "Package is '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
  [ "$(field Section)" = sound ] || fail "Section is '$(field Section)'"
  [ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
  [ -n "$(field Maintainer)" ] || fail "no Maintainer"
  [ -n "$(field Homepage)" ] || fail "no Homepage"
  [ "$(field Description | wc -l)" -gt 3 ] || fail "the description has no long part"
  # dpkg-shlibdeps found the linked libraries; the X11 ones JUCE opens at run time are named by hand.
  for dependency in 'libc6 (>= ' 'libasound2' 'libfreetype6' 'libstdc++6' 'libx11-6' 'fonts-dejavu-core' 'fontconfig-config'; do
    field Depends | grep -qF "$dependency" || fail "Depends lacks $dependency: $(field Depends)"
  done
  ;;

prefix)
  # cmake --install puts the same files under any prefix as the package puts under /usr.
  build="$1"
  cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
  (cd "$work/prefix" && find . -type f | sort) >"$work/installed"
  (cd "$root/usr" && find . -type f | sort) >"$work/packaged"
  diff -u "$work/packaged" "$work/installed" || fail "cmake --install and the package hold different files"
  ;;

tools)
  built_renderer="$1"
  built_snapshot="$2"
  # The installed tools make what the built ones make, bit for bit.
  notes=(--note 57:0:0.5 --note 64:0.5:0.5:90 --set oscType=3 --length 1.5)
  "$root/usr/bin/quelovst-render" "${notes[@]}" --out "$work/installed.wav"
  "$built_renderer" "${notes[@]}" --out "$work/built.wav"
  cmp "$work/installed.wav" "$work/built.wav" || fail "the installed renderer's note differs from the built one's"
  [ "$(stat -c %s "$work/installed.wav")" -gt 100000 ] || fail "the installed renderer wrote too little"

  # With a row chosen, as the installed tool lists the installed factory sounds and the built one none.
  sound=(--preset "$root/usr/share/quelovst/presets/factory-library.json" --index 4 --set oscType=5)
  "$root/usr/bin/quelovst-snapshot" "${sound[@]}" --out "$work/installed.png"
  "$built_snapshot" "${sound[@]}" --out "$work/built.png"
  file "$work/installed.png" | grep -q "PNG image data, 1240 x 720" || fail "the installed snapshot tool drew no 1240 x 720 window"
  cmp "$work/installed.png" "$work/built.png" || fail "the installed snapshot tool's picture differs from the built one's"

  # The installed examples are found where the package put them.
  examples="$root/usr/share/quelovst"
  "$root/usr/bin/quelovst-render" --pcm-bank "$examples/pcm-bank" --preset "$examples/presets/quelo-library.json" \
    --index 1 --note 60:0:0.5 --out "$work/examples.wav" 2>"$work/examples.log" ||
    fail "the installed examples do not load: $(cat "$work/examples.log")"
  "$root/usr/bin/quelovst-render" --version | grep -qx "quelovst-render [0-9.]*" || fail "no version from quelovst-render"
  ;;

lv2)
  uri="$1"
  export LV2_PATH="$root/usr/lib/lv2"
  lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri in $LV2_PATH: $(lv2ls)"
  lv2info "$uri" >"$work/lv2info" 2>&1 || fail "lv2info $uri failed: $(cat "$work/lv2info")"
  grep -Eq '^[[:space:]]*Name:[[:space:]]+Quelovst$' "$work/lv2info" || fail "lv2info names no Quelovst"
  grep -qF "$root/usr/lib/lv2/Quelovst.lv2/" "$work/lv2info" || fail "lv2info shows another bundle"
  grep -Eq '^[[:space:]]+Bass: Acid Squelch$' "$work/lv2info" || fail "lv2info lists no factory preset"
  ;;

metadata)
  desktop="$root/usr/share/applications/org.quelovst.Quelovst.desktop"
  # desktop-file-validate exits 0 on warnings; it prints nothing for a clean entry.
  if ! desktop-file-validate "$desktop" >"$work/desktop" 2>&1 || [ -s "$work/desktop" ]; then
    fail "desktop-file-validate: $(cat "$work/desktop")"
  fi
  # The tree: the metainfo's launchable names the installed desktop entry, and its icon is there.
  appstreamcli validate-tree --no-net "$root" || fail "appstreamcli refuses the installed tree"
  grep -qx 'Exec=quelovst' "$desktop" && [ -x "$root/usr/bin/quelovst" ] || fail "the desktop entry runs no installed quelovst"
  grep -qx 'Categories=AudioVideo;Audio;Midi;Music;' "$desktop" || fail "the desktop entry's categories are wrong"
  icon="$(sed -n 's/^Icon=//p' "$desktop")"
  for size in scalable/apps/$icon.svg 48x48/apps/$icon.png 256x256/apps/$icon.png; do
    [ -f "$root/usr/share/icons/hicolor/$size" ] || fail "the desktop entry's icon $icon is not installed as $size"
  done
  for page in quelovst:Quelovst.settings quelovst-render:--pcm-bank quelovst-snapshot:--out; do
    name="${page%%:*}"
    MANWIDTH=80 man -l "$root/usr/share/man/man1/$name.1.gz" >"$work/$name.txt" 2>&1 || fail "man cannot show $name.1"
    grep -q -- "${page#*:}" "$work/$name.txt" || fail "the man page of $name lacks ${page#*:}"
  done
  ;;

lintian)
  status=0
  lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>&1 || status=$?
  # As root, lintian adds a warning about itself, not about the package.
  grep -v 'running with root privileges' "$work/lintian" || true
  [ "$status" -eq 0 ] || fail "lintian reports errors or warnings, or could not run (exit $status)"
  ;;

*)
  echo "unknown check $check" >&2
  exit 2
  ;;
esac
exit "$failed"
