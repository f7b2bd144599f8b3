#!/usr/bin/env bash
# The standalone application played from the computer keyboard, with no sound card and no MIDI
# controller: it runs on a dummy JACK server and a virtual display, a key is held down in its
# window, and a JACK client records the application's output, which must carry the note; a click
# low on an on-screen key must sound louder than one high up on it. Then the
# window's close button is pressed and the settings file must hold the wrapper's own keys.
# A second start from a settings file whose saved state is garbage must come up with the default
# sound. Usage: plays-from-computer-keyboard.sh APP RECORDER
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 APP RECORDER" >&2
  exit 2
fi
app="$1"
recorder="$2"

home="$(mktemp -d)"
export HOME="$home"
# One fixed name: a server that was killed leaves its entry behind, and JACK refuses new servers
# once too many names are registered; the same name takes its old entry over.
export JACK_DEFAULT_SERVER="quelovst-standalone-test"
export JACK_NO_AUDIO_RESERVATION=1
export JACK_NO_START_SERVER=1
jack_pid=""
cleanup() {
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$home/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 1 100); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.1
done
if ! jack_lsp >/dev/null 2>&1; then
  echo "standalone test: the dummy JACK server did not start" >&2
  cat "$home/jackd.log" >&2
  exit 1
fi

settings="$home/.config/Quelovst.settings"
write_settings() { # $1: extra VALUE lines
  mkdir -p "$home/.config"
  cat >"$settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>
  </VALUE>
  $1
</PROPERTIES>
XML
}

# Runs in the virtual display: starts the app, waits for its window and its JACK ports, then
# runs the given steps ($1) with $window and $pid set, and closes the window.
run_app() {
  xvfb-run -a -s "-screen 0 1600x1000x24" bash -s "$app" "$recorder" "$1" <<'SCRIPT'
set -euo pipefail
app="$1"; recorder="$2"; steps="$3"
"$app" >"$HOME/app.log" 2>&1 &
pid=$!
listener=""
trap 'kill "$pid" $listener 2>/dev/null || true' EXIT
window=""
for _ in $(seq 1 100); do
  window="$(xdotool search --onlyvisible --name '^Quelovst$' 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && jack_lsp 2>/dev/null | grep -q '^Quelovst:out_2$' && break
  sleep 0.1
done
if [ -z "$window" ] || ! jack_lsp 2>/dev/null | grep -q '^Quelovst:out_2$'; then
  echo "standalone test: no window or no JACK output from the application" >&2
  cat "$HOME/app.log" >&2
  exit 1
fi
geometry="$(xdotool getwindowgeometry "$window")"
width_of_window="$(echo "$geometry" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')"
height_of_window="$(echo "$geometry" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')"
eval "$steps"
# The close button at the right end of the title bar saves the settings and quits.
xdotool mousemove --window "$window" $((width_of_window - 17)) 14 click 1
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "standalone test: the close button did not quit the application" >&2
  exit 1
fi
SCRIPT
}

# 1. A held computer key plays: the recording of the application's output carries the note.
write_settings ""
run_app '
xdotool windowfocus --sync "$window"
"$recorder" Quelovst 3 --listen >"$HOME/recording.txt" 2>&1 &
listener=$!
sleep 1.0 # the recorder connects first, however busy the machine
xdotool keydown a
sleep 1.0
xdotool keyup a
if ! wait "$listener"; then
  echo "standalone test: the key played no note" >&2
  cat "$HOME/recording.txt" >&2
  exit 1
fi
cat "$HOME/recording.txt"
first="$(sed -n "s/.*first sound at frame \([0-9]*\).*/\1/p" "$HOME/recording.txt")"
if [ "$first" -lt 12000 ]; then
  echo "standalone test: the application sounded before the key was pressed" >&2
  exit 1
fi
listener=""

# A click low on a key plays louder than one high up on it: C4, left of its black neighbour.
key_x=$((width_of_window / 2 - 70))
peaks=""
for y_from_bottom in 70 12; do
  "$recorder" Quelovst 1.5 --listen >"$HOME/click.txt" 2>&1 &
  listener=$!
  sleep 0.4
  xdotool mousemove --window "$window" "$key_x" $((height_of_window - y_from_bottom)) mousedown 1
  sleep 0.6
  xdotool mouseup 1
  wait "$listener" || { cat "$HOME/click.txt" >&2; exit 1; }
  listener=""
  peaks="$peaks $(sed -n "s/.*peak \([0-9.]*\),.*/\1/p" "$HOME/click.txt")"
done
echo "peaks of a click high and low on a key:$peaks"
if ! echo "$peaks" | awk "{ exit !(\$2 > 2 * \$1) }"; then
  echo "standalone test: a click low on a key was not louder" >&2
  exit 1
fi
'
for key in audioSetup shouldMuteInput filterState windowX windowY; do
  if ! grep -q "name=\"$key\"" "$settings"; then
    echo "standalone test: the settings file lacks \"$key\"" >&2
    cat "$settings" >&2
    exit 1
  fi
done
echo "settings keys: $(grep -o 'name="[A-Za-z]*"' "$settings" | sed 's/name=//; s/"//g' | tr '\n' ' ')"
default_state="$(grep -o 'name="filterState" val="[^"]*"' "$settings")"

# 2. A saved state that cannot be restored gives the default sound, and the application runs on.
# The default state with a stretch of its encoded text overwritten: it still decodes to bytes that
# begin like a state, so they reach the instrument, which must refuse them.
encoded="$(echo "$default_state" | sed 's/.*val="\([^"]*\)"/\1/')"
corrupt="${encoded:0:40}$(printf 'Z%.0s' $(seq 1 60))${encoded:100}"
write_settings "<VALUE name=\"filterState\" val=\"$corrupt\"/>"
run_app 'sleep 0.5'
if [ "$(grep -o 'name="filterState" val="[^"]*"' "$settings")" != "$default_state" ]; then
  echo "standalone test: after a corrupt saved state the application did not save the default sound" >&2
  exit 1
fi
echo "a corrupt saved state started, and saved again, the default sound"
