#!/usr/bin/env bash
# Starts the standalone application APP on a virtual X display with an empty home folder, waits for
# its window and saves a picture of it to OUT.png. Fails when no window appears or when it is smaller
# than the instrument's 1240 x 720 panel at the zoom. Usage: show-window.sh APP OUT.png [ZOOM_PERCENT]
# ZOOM_PERCENT (75, 100, 125, 150 or 200) is the zoom kept in the empty home's window settings.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 APP OUT.png [ZOOM_PERCENT]" >&2
  exit 2
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$(dirname "$2")"
zoom="${3:-100}"
mkdir -p "$home/.config/Quelovst"
echo "zoom=$zoom" >"$home/.config/Quelovst/window.settings"

HOME="$home" XDG_CONFIG_HOME="$home/.config" xvfb-run -a -s "-screen 0 3000x2000x24" bash -s "$1" "$2" "$zoom" <<'SCRIPT'
set -euo pipefail
app="$1"
out="$2"
zoom="$3"
"$app" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 1 100); do
  window="$(xdotool search --onlyvisible --name '^Quelovst$' 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "screenshot-standalone: the application showed no window" >&2
  exit 1
fi
sleep 2 # let it lay out and paint

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WIDTH x $HEIGHT at $X,$Y"
if [ "$WIDTH" -lt $((1240 * zoom / 100)) ] || [ "$HEIGHT" -lt $((720 * zoom / 100)) ]; then
  echo "screenshot-standalone: the window is $WIDTH x $HEIGHT, smaller than the 1240 x 720 panel at $zoom %" >&2
  exit 1
fi
scrot --overwrite --autoselect "$X,$Y,$WIDTH,$HEIGHT" "$out"
echo "saved $out"
SCRIPT
