#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz, replays each seed corpus (the committed
# hand-made seeds and seeds made from the packed sample content), then runs each target for a
# bounded time. Any crash, leak or sanitizer report fails the script.
# FUZZ_SECONDS sets the time per target (default 20); FUZZ_JOBS the build parallelism.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-20}"
jobs="${FUZZ_JOBS:-6}"
targets=(fuzz_json_text fuzz_raw_tables fuzz_company_records fuzz_save_file fuzz_stage_containers fuzz_stage_start)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DGRENDMOOR_FUZZ=ON \
  -DGRENDMOOR_TESTS=OFF -DGRENDMOOR_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}" fuzz_seeds grendmoor_content

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Made afresh from the packed content on every run, so they follow the content.
packed_seeds="$build/seeds"
rm -rf "$packed_seeds"
"$build/fuzz/fuzz_seeds" "$build/content" "$packed_seeds"

for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  seeds=()
  dirs=("$root/fuzz/corpus/$name" "$packed_seeds/$name")
  # The JSON reader also starts from the texts of the table and save targets.
  [[ "$name" == json_text ]] && dirs+=("$root/fuzz/corpus/raw_tables" "$root/fuzz/corpus/save_file")
  for dir in "${dirs[@]}"; do
    [[ -d "$dir" ]] && seeds+=("$dir")
  done
  work="$build/corpus/$name"  # grows during the run; the seed directories stay as they are
  mkdir -p "$work"
  echo "== $target: replaying the seeds"
  "$build/fuzz/$target" -runs=0 "${seeds[@]}"
  echo "== $target: fuzzing for ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work" "${seeds[@]}"
done
echo "fuzz: no crash"
