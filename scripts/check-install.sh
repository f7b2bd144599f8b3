#!/usr/bin/env bash
# The whole-machine check, outside CI: makes a clean Debian bookworm root with mmdebstrap (from
# the network, about 100 MB), installs the package there with apt, which pulls what it needs,
# plays a note with the installed renderer, finds the plug-in with lv2ls where hosts look, draws
# the window, then removes the package and checks that nothing of it remains.
#   scripts/check-install.sh [PACKAGE.deb]    default: the package scripts/package.sh made in build/
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 1 ]; then
  echo "usage: $0 [PACKAGE.deb]" >&2
  exit 2
fi
if [ $# -eq 1 ]; then
  deb="$1"
else
  deb="$(ls build/quelovst_*_amd64.deb 2>/dev/null | sort -V | tail -n 1 || true)"
  deb="${deb:-build/quelovst_<version>_amd64.deb}"
fi
if [ ! -f "$deb" ]; then
  echo "check-install: no package at $deb; make one with scripts/package.sh" >&2
  exit 1
fi
deb="$(realpath "$deb")"
scripts/install-deps.sh install-check

work="$(mktemp -d /var/tmp/quelovst-check-install.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/report"
start=$(date +%s)
mmdebstrap --variant=apt --include=lilv-utils \
  --customize-hook="copy-in '$deb' /tmp" \
  --customize-hook="copy-in '$PWD/scripts/check-install-inside.sh' /tmp" \
  --customize-hook="chroot \"\$1\" sh /tmp/check-install-inside.sh '/tmp/$(basename "$deb")'" \
  --customize-hook="sync-out /tmp/report '$work/report'" \
  bookworm "$work/root"
end=$(date +%s)

# The window drawn there must be the one drawn here: fonts missing in the root would leave it
# without text, with nothing else to show for it. Only a bookworm host draws with the same fonts.
built_snapshot=build/tools/snapshot/quelovst-snapshot
if [ -x "$built_snapshot" ] && grep -q '^12\.' /etc/debian_version 2>/dev/null; then
  "$built_snapshot" --out "$work/built-window.png"
  if ! cmp -s "$work/built-window.png" "$work/report/window.png"; then
    echo "check-install: the window drawn in the clean root differs from the one this build draws" >&2
    cp "$work/report/window.png" "$work/built-window.png" /tmp/ 2>/dev/null || true
    echo "check-install: both are in /tmp (window.png, built-window.png)" >&2
    exit 1
  fi
  echo "the window drawn in the clean root is identical to this build's"
fi
cat "$work/report/summary"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "whole check: $((end - start)) s"
if [ -n "${QUELOVST_CHECK_INSTALL_KEEP:-}" ]; then
  cp -r "$work/report" "$QUELOVST_CHECK_INSTALL_KEEP"
fi
