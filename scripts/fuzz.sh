#!/usr/bin/env bash
# Runs each libFuzzer target for SECONDS (default 60) from fresh seed corpora, in the build that
# scripts/sanitize.sh makes (built here when missing). Findings are kept in build-asan/fuzz-findings/.
# Usage: scripts/fuzz.sh [SECONDS]. The mutations start from seed 1, so a run repeats the last one's
# first steps; set FUZZ_SEED to explore elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
seed="${FUZZ_SEED:-1}"
targets=(fuzz-sysex fuzz-preset-json fuzz-pcm-manifest fuzz-state fuzz-midi)
if [ ! -x build-asan/fuzz/fuzz-midi ]; then
  scripts/install-deps.sh
  CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELOVST_FUZZ=ON \
    -DQUELOVST_BUILD_BENCHMARKS=OFF
  cmake --build build-asan --parallel "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" quelovst-fuzz-seeds
fi

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
work="build-asan/fuzz-run"
findings="build-asan/fuzz-findings"
rm -rf "$work"
mkdir -p "$work" "$findings"
build-asan/fuzz/quelovst-fuzz-seeds "$work/seeds" >/dev/null

status=0
for target in "${targets[@]}"; do
  corpus="$work/corpus-${target#fuzz-}"
  mkdir -p "$corpus"
  cp -r "$work/seeds/${target#fuzz-}/." "$corpus/"
  log="$work/$target.log"
  if (cd "$work" && "../fuzz/$target" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="../fuzz-findings/$target-" "corpus-${target#fuzz-}" >"$target.log" 2>&1); then
    runs=$(grep -Eo 'Done [0-9]+ runs' "$log" | grep -Eo '[0-9]+' || echo "?")
    echo "$target: $runs executions in ${seconds} s, no finding"
  else
    echo "$target: FINDING, see $log and $findings/" >&2
    tail -n 30 "$log" >&2
    status=1
  fi
done
exit $status
