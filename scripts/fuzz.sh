#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, all at once.
# Fails on any crash, sanitizer report, leak, or input that takes longer than the time-out.
#   FUZZ_SECONDS  run time of each target (default 60)
#   BUILD_DIR     build folder (default build-fuzz)
# Arguments name the targets to run (parse, split, roundtrip, build, set_map, map, map_reader); default all.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build="${BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
shared="$root/../shared/corpus/x12"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DX12B_FUZZ=ON -DX12B_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null

targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  if [ $# -eq 0 ] || [[ " $* " == *" $name "* ]]; then targets+=("$name"); fi
done
cmake --build "$build" -j "${FUZZ_JOBS:-8}" --target "${targets[@]/%/_fuzz}" json_seeds

run="$build/fuzz-run"
rm -rf "$run"
mkdir -p "$run"

# Seeds beyond fuzz/corpus/<target>: the fixtures, sorted by what they hold, and the shared corpus.
seeds_of() {
  local name=$1 dir="$run/seeds-$1" file
  mkdir -p "$dir"
  find "$root/tests/data" "$shared" -type f 2> /dev/null | while read -r file; do
    case "$name" in
      parse | split | roundtrip) head -c 8 "$file" | grep -aq 'ISA' && cp "$file" "$dir/" ;;
      build) head -c 4096 "$file" | grep -aq '"SegmentDelimiter"' && cp "$file" "$dir/" ;;
      map | map_reader) head -c 65536 "$file" | grep -aq '"Terms"' && cp "$file" "$dir/" ;;
    esac || true
  done
  # The round trip starts from the same hand-made X12 seeds as parse.
  if [ "$name" = roundtrip ]; then cp "$root"/fuzz/corpus/parse/* "$dir/"; fi
  # The build target also starts from what parse makes of the X12 seeds.
  if [ "$name" = build ]; then
    seeds_of parse > /dev/null
    # Small inputs only: a seed that takes long to replay makes a slow machine time out.
    find "$run/seeds-parse" -type f -size -64k -print0 |
      xargs -0 -r "$build/fuzz/json_seeds" "$dir" > "$run/json_seeds.log" 2>&1 || true
  fi
  echo "$dir"
}

# Fuzzed inputs stay small enough for many runs a second; maps need more room than X12. Longer
# X12 adds more of the same segments, while its cost grows with every one of them.
max_len_of() {
  case "$1" in
    parse | split | roundtrip) echo 2048 ;;
    build) echo 32768 ;;
    *) echo 262144 ;;
  esac
}

# Allocation and free stacks five frames deep while fuzzing: taking the full stack of every
# allocation cost a tenth of each run. A faulting input is replayed with full stacks below.
fuzz_asan="malloc_context_size=5${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# The entropic schedule counts a feature as rare until it has been hit this often. With the
# default, 255, thousands of fresh features stay on its list in a short run, and scanning that
# list for every feature of every run took 7% of the time; with 32 the coverage reached in a
# minute is as high.
rare_below=32

pids=()
for name in "${targets[@]}"; do
  mkdir -p "$run/$name" "$root/fuzz/corpus/$name"
  ASAN_OPTIONS="$fuzz_asan" "$build/fuzz/${name}_fuzz" "$run/$name" "$root/fuzz/corpus/$name" \
    "$(seeds_of "$name")" -dict="$root/fuzz/x12.dict" -max_total_time="$seconds" -timeout=5 \
    -rss_limit_mb=2048 -max_len="$(max_len_of "$name")" \
    -entropic_feature_frequency_threshold="$rare_below" -print_final_stats=1 \
    -artifact_prefix="$run/$name-" > "$run/$name.log" 2>&1 &
  pids+=($!)
done

# Replays every kept input once, regression cases and new finds included, and reports the
# slowest in milliseconds (the fuzzing itself counts whole seconds only).
replay() {
  local name=$1 slowest
  find "$run/$name" "$root/fuzz/corpus/$name" "$run/seeds-$name" -type f 2> /dev/null |
    xargs -r -n 200 "$build/fuzz/${name}_fuzz" -timeout=5 -rss_limit_mb=2048 \
      > "$run/$name.replay.log" 2>&1 || return 1
  slowest=$(sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p' "$run/$name.replay.log" | sort -n | tail -1)
  echo "${slowest:-0}"
}

failed=0
passed=0
for i in "${!targets[@]}"; do
  name=${targets[$i]}
  if wait "${pids[$i]}" && slowest=$(replay "$name"); then
    status=ok passed=$((passed + 1))
  else
    status=FAILED failed=$((failed + 1)) slowest="?"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/$name.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$run/$name.log")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$run/$name.log")
  echo "fuzz $name: $status, ${runs:-?} executions (${rate:-?} a second), slowest input" \
    "${slowest} ms, peak ${rss:-?} MB"
  if [ "$status" = FAILED ]; then
    tail -n 60 "$run/$name.log" "$run/$name.replay.log" 2> /dev/null
    for input in "$run/$name"-*; do
      [ -f "$input" ] || continue
      echo "  faulting input: $input, replayed with full stacks:"
      "$build/fuzz/${name}_fuzz" -timeout=5 -rss_limit_mb=2048 "$input" 2>&1 | tail -n 60
    done
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
