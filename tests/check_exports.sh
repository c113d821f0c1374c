#!/usr/bin/env bash
# The shared library exports exactly the fourteen C functions.
set -eu
expected="build clear_cache free_error get_app_version get_error get_result init_logger merge parse set_map shutdown_logger split start_merge start_split"
actual=$(nm -D --defined-only "$1" | awk '$2 ~ /^[TtWiDdBb]$/ {print $3}' | sed 's/@.*//' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "exported: $actual"
  echo "expected: $expected"
  exit 1
fi
echo "exports ok"
