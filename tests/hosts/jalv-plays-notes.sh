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
jackd_pid=""
jalv_pid=""
# Waits up to 10 s for a process to end, then kills it: no step of the test may hang.
stop() {
  local pid="$1"
  [ -n "$pid" ] || return 0
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# jalv stops at the end of its commands; it must be gone before its server is, or it waits on a
# server that no longer answers.
cleanup() {
  exec 3>&- || true
  stop "$jalv_pid"
  [ -z "$jackd_pid" ] || kill "$jackd_pid" 2>/dev/null || true
  stop "$jackd_pid"
  rm -rf "$home"
}
trap cleanup EXIT

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$home/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 1 100); do
  timeout 5 jack_lsp >/dev/null 2>&1 && break
  sleep 0.1
done
timeout 5 jack_lsp >/dev/null 2>&1 || { echo "jalv test: the dummy JACK server did not start" >&2; cat "$home/jackd.log" >&2; exit 1; }

# jalv reads commands from its standard input and stops at its end: keep it open.
mkfifo "$home/commands"
jalv -x -n quelovst "$uri" <"$home/commands" >"$home/jalv.log" 2>&1 &
jalv_pid=$!
exec 3>"$home/commands"
for _ in $(seq 1 100); do
  timeout 5 jack_lsp 2>/dev/null | grep -q '^quelovst:audio_out_2$' && break
  sleep 0.1
done
if ! timeout 5 jack_lsp 2>/dev/null | grep -q '^quelovst:audio_out_2$'; then
  echo "jalv test: jalv did not load $uri from $bundle" >&2
  cat "$home/jalv.log" >&2
  exit 1
fi

timeout 60 "$player" quelovst 1.5
