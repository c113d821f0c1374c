#!/usr/bin/env bash
# Builds the benchmarks in Release mode and runs them (all, or those named).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build="${BUILD_DIR:-$root/build-bench}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DX12B_BENCH=ON -DX12B_TESTS=OFF > /dev/null
cmake --build "$build" -j "$(nproc)"
for b in "$build"/bench/*_bench; do
  name=$(basename "$b")
  if [ $# -eq 0 ] || [[ " $* " == *" $name "* ]]; then "$b"; fi
done
