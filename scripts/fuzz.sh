#!/usr/bin/env bash
# Runs each libFuzzer target for SECONDS (default 60) in the build that scripts/sanitize.sh makes (built
# here when missing), starting from the corpus kept in fuzz/corpus/ and fresh seeds. Each run has a memory
# limit and a time limit per input, so amplification and quadratic work are findings too. Findings are
# kept in build-asan/fuzz-findings/.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets as in fuzz/CMakeLists.txt, e.g. fuzz-midi-file)
# With FUZZ_GROW=1, the corpus reached is minimised back into fuzz/corpus/ (how the kept corpus was grown);
# FUZZ_WORK names the run's folder under build-asan/, for runs side by side.
# The mutations start from seed 1, so a run repeats the last one's first steps; set FUZZ_SEED to explore
# elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
seed="${FUZZ_SEED:-1}"
read -r -a all_targets <<<"$(sed -n 's/^set(QUELOVST_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/CMakeLists.txt)"
if [ ${#all_targets[@]} -eq 0 ]; then
  echo "fuzz: no targets found in fuzz/CMakeLists.txt (the QUELOVST_FUZZ_TARGETS line)" >&2
  exit 1
fi
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=("${all_targets[@]}")
fi
built=true
for target in "${all_targets[@]}" quelovst-fuzz-seeds; do
  [ -x "build-asan/fuzz/$target" ] || built=false
done
if ! $built; then
  scripts/install-deps.sh test
  CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELOVST_FUZZ=ON \
    -DQUELOVST_BUILD_BENCHMARKS=OFF
  cmake --build build-asan --parallel "$(nproc 2>/dev/null || echo 2)" --target quelovst-fuzz-all
fi

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
work="build-asan/${FUZZ_WORK:-fuzz-run}" # runs side by side need folders of their own
findings="build-asan/fuzz-findings"
rm -rf "$work"
mkdir -p "$work" "$findings"
build-asan/fuzz/quelovst-fuzz-seeds "$work/seeds" >/dev/null

status=0
for target in "${targets[@]}"; do
  name="${target#fuzz-}"
  corpus="$work/corpus-$name"
  mkdir -p "$corpus"
  cp -r "$work/seeds/$name/." "$corpus/"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -r "fuzz/corpus/$name/." "$corpus/"
  fi
  log="$work/$target.log"
  if (cd "$work" && "../fuzz/$target" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=1024 \
        -print_final_stats=1 -artifact_prefix="../fuzz-findings/$target-" "corpus-$name" >"$target.log" 2>&1); then
    runs=$(grep -Eo 'Done [0-9]+ runs' "$log" | grep -Eo '[0-9]+' || echo "?")
    coverage=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || echo "?")
    echo "$target: $runs executions in ${seconds} s ($coverage), no finding"
  else
    echo "$target: FINDING, see $log and $findings/" >&2
    tail -n 30 "$log" >&2
    status=1
    continue
  fi
  if [ "${FUZZ_GROW:-0}" = 1 ]; then
    rm -rf "$work/minimised-$name"
    mkdir -p "$work/minimised-$name"
    (cd "$work" && "../fuzz/$target" -merge=1 -timeout=10 -rss_limit_mb=1024 "minimised-$name" "corpus-$name" \
      >>"$target.log" 2>&1)
    rm -rf "fuzz/corpus/$name"
    mkdir -p "fuzz/corpus/$name"
    cp "$work/minimised-$name/"* "fuzz/corpus/$name/"
    echo "$target: corpus kept in fuzz/corpus/$name: $(ls "fuzz/corpus/$name" | wc -l) inputs, $(du -sh "fuzz/corpus/$name" | cut -f1)"
  fi
done
exit $status
