#!/usr/bin/env bash
# Ctrl+C in the Windows renderer under Wine (which hands SIGINT to the console as Ctrl+C) while it
# writes a long render: it ends with 130 and leaves neither the file nor its temporary file.
# Usage: ctrl-c-removes-the-temporary-file.sh QUELOVST-RENDER.EXE     (WINEPREFIX names the prefix)
set -euo pipefail
renderer="$1"
export WINEDEBUG=-all
folder="$(mktemp -d)"
wine_pid=""
cleanup() {
  [ -n "$wine_pid" ] && kill "$wine_pid" 2>/dev/null || true
  pkill -KILL -f "Z:$folder/long.wav" 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT

# A render of 100 minutes, which the test ends long before it is done.
timeout 120 wine "$renderer" --note 60:0:6000 --length 6000 --format s16 --channels 1 --out "Z:$folder/long.wav" </dev/null >/dev/null 2>&1 &
wine_pid=$!
for _ in $(seq 1 300); do
  [ -n "$(ls -A "$folder")" ] && break
  sleep 0.1
done
[ -n "$(ls -A "$folder")" ] || { echo "ctrl-c: the renderer wrote nothing to interrupt" >&2; exit 1; }
sleep 0.5
pkill -INT -f "$(basename "$renderer") --note 60:0:6000 --length 6000 --format s16 --channels 1 --out Z:$folder/long.wav" ||
  { echo "ctrl-c: the renderer could not be found to interrupt" >&2; exit 1; }
status=0
wait "$wine_pid" || status=$?
wine_pid=""
if [ "$status" -ne 130 ] || [ -n "$(ls -A "$folder")" ]; then
  echo "ctrl-c: exit $status, left: $(ls -A "$folder")" >&2
  exit 1
fi
echo "ctrl-c: the renderer ended with 130 and left nothing"
