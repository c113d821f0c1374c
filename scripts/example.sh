#!/usr/bin/env bash
# Builds the library and runs the example host: on the bundled map and interchange, or on the
# interchange, map configuration and mode given (see examples/example_host.c).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j "$(nproc)" --target x12bridge_example
"$build/x12bridge_example" "$@"
