#!/usr/bin/env bash
# Runs the built LV2 bundle in jalv, a real LV2 host, on a dummy JACK server of its own (no sound
# card, no display), plays notes into it and checks that finite sound comes back.
#   jalv-plays-notes.sh BUNDLE.lv2 NOTE_PLAYER
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUNDLE.lv2 NOTE_PLAYER" >&2
  exit 2
fi
bundle="$(cd "$1" && pwd)"
player="$2"
uri="https://quelovst.org/plugins/quelovst"

# One fixed name: a server that was killed leaves its entry behind, and JACK refuses new servers
# once too many names are registered; the same name takes its old entry over.
export JACK_DEFAULT_SERVER="quelovst-jalv-test"
export JACK_NO_AUDIO_RESERVATION=1
export JACK_NO_START_SERVER=1
export LV2_PATH="$(dirname "$bundle")"
home="$(mktemp -d)"
export HOME="$home"
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$home/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.1
done
jack_lsp >/dev/null 2>&1 || { echo "jalv test: the dummy JACK server did not start" >&2; cat "$home/jackd.log" >&2; exit 1; }

# jalv reads commands from its standard input and stops at its end: keep it open.
mkfifo "$home/commands"
jalv -x -n quelovst "$uri" <"$home/commands" >"$home/jalv.log" 2>&1 &
pids+=($!)
exec 3>"$home/commands"
for _ in $(seq 1 100); do
  jack_lsp 2>/dev/null | grep -q '^quelovst:audio_out_2$' && break
  sleep 0.1
done
if ! jack_lsp 2>/dev/null | grep -q '^quelovst:audio_out_2$'; then
  echo "jalv test: jalv did not load $uri from $bundle" >&2
  cat "$home/jalv.log" >&2
  exit 1
fi

"$player" quelovst 1.5
exec 3>&-
