#!/usr/bin/env bash
# Starts the Windows standalone application under Wine on a virtual X display, with window
# settings of its own in the Wine prefix, waits for its window and saves a picture of it to OUT.png.
# Fails when no window appears or when its content is smaller than the 1240 x 720 panel.
# Usage: show-window-under-wine.sh QUELOVST.EXE OUT.png     (WINEPREFIX names the prefix)
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 QUELOVST.EXE OUT.png" >&2
  exit 2
fi
export WINEDEBUG=-all
mkdir -p "$(dirname "$2")"
xvfb-run -a -s "-screen 0 1920x1200x24" bash -s "$1" "$2" <<'SCRIPT'
set -euo pipefail
app="$1"
out="$2"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1
# The window settings in %APPDATA%, as the app looks for them there.
appdata="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")"
mkdir -p "$appdata/Quelovst"
printf 'zoom=100\n' >"$appdata/Quelovst/window.settings"
wine "$app" </dev/null >/dev/null 2>&1 &

window=""
for _ in $(seq 1 300); do
  window="$(xdotool search --onlyvisible --name '^Quelovst$' 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "show-window-under-wine: the application showed no window" >&2
  exit 1
fi
sleep 3 # let it lay out and paint

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WIDTH x $HEIGHT at $X,$Y"
if [ "$WIDTH" -lt 1240 ] || [ "$HEIGHT" -lt 720 ]; then
  echo "show-window-under-wine: the window is $WIDTH x $HEIGHT, smaller than the 1240 x 720 panel" >&2
  exit 1
fi
scrot --overwrite --autoselect "$X,$Y,$WIDTH,$HEIGHT" "$out"
echo "saved $out"
SCRIPT
