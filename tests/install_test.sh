#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there, then builds the example
# host against that copy twice, with cc and pkg-config and with a CMake project that uses
# find_package(x12bridge), and runs each host, and the one built in the tree, on the bundled data.
#   install_test.sh <cmake> <build dir> <source dir> <library dir under the prefix> <in-tree host>
set -eu
cmake=$1 build=$2 root=$3 libdir=$4 tree_host=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "FAIL: $*"
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log"

# The header, the library with its two links, the pkg-config file and the CMake package; no more.
expected="include/x12bridge.h
$libdir/cmake/x12bridge/x12bridgeConfig.cmake
$libdir/cmake/x12bridge/x12bridgeConfigVersion.cmake
$libdir/cmake/x12bridge/x12bridgeTargets-CONFIG.cmake
$libdir/cmake/x12bridge/x12bridgeTargets.cmake
$libdir/libx12bridge.so
$libdir/libx12bridge.so.1
$libdir/libx12bridge.so.1.1.0
$libdir/pkgconfig/x12bridge.pc"
installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||; s|x12bridgeTargets-[a-z]*\.cmake|x12bridgeTargets-CONFIG.cmake|' | sort)
[ "$installed" = "$expected" ] || fail "installed files:"$'\n'"$installed"
[ "$(readlink "$prefix/$libdir/libx12bridge.so")" = libx12bridge.so.1 ] || fail "libx12bridge.so link"
[ "$(readlink "$prefix/$libdir/libx12bridge.so.1")" = libx12bridge.so.1.1.0 ] || fail "libx12bridge.so.1 link"
readelf -d "$prefix/$libdir/libx12bridge.so.1.1.0" | grep -q 'Library soname: \[libx12bridge.so.1\]' ||
  fail "SONAME"

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
[ "$(pkg-config --modversion x12bridge)" = 1.1.0 ] || fail "pkg-config version"
# shellcheck disable=SC2046 # the flags are meant to split into words
cc -std=c99 -Wall -Wextra -Wpedantic -Werror -DX12B_EXAMPLE_DIR="\"$root/examples\"" \
  "$root/examples/example_host.c" -o "$work/pc_host" $(pkg-config --cflags --libs x12bridge) \
  -Wl,-rpath,"$(pkg-config --variable=libdir x12bridge)" || fail "cc with pkg-config"
"$cmake" -S "$root/examples" -B "$work/cmake_host" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="-Wall -Wextra -Wpedantic -Werror" > "$work/cmake_host.log" ||
  fail "find_package: $(cat "$work/cmake_host.log")"
"$cmake" --build "$work/cmake_host" > "$work/cmake_host_build.log" ||
  fail "CMake host build: $(cat "$work/cmake_host_build.log")"

# A map configuration of the bundled map, and one that knows no 850.
printf '{"maps":{"850:004010":{"type":1,"name":"850_004010.json","location":"%s"}}}' \
  "$root/examples/data" > "$work/maps.json"
printf '{"maps":{"810:004010":{"type":1,"name":"810.json","location":"%s"}}}' \
  "$root/examples/data" > "$work/other_maps.json"
input=$root/examples/data/850_purchase_order.x12

reference=$("$tree_host" 2> /dev/null)
case "$reference" in
  '[{"SegmentDelimiter":"~"'*'"PO-4711"'*) ;;
  *) fail "the in-tree host printed: ${reference:0:200}" ;;
esac

check_host() {
  local name=$1 host=$2 out
  out=$("$host" 2> /dev/null) || fail "$name: bundled data"
  [ "$out" = "$reference" ] || fail "$name: bundled data gives other JSON"
  "$host" "$input" "$work/maps.json" 1 > "$work/$name.1" 2> /dev/null || fail "$name: mode 1"
  [ "$(cat "$work/$name.1")" = "$reference" ] || fail "$name: mode 1 with a map configuration"
  # Mode 3: the same parsed-data JSON, the validation result, a blank line, the 999 as X12.
  "$host" "$input" "$work/maps.json" 3 > "$work/$name.3" 2> /dev/null || fail "$name: mode 3"
  [ "$(sed -n 1p "$work/$name.3")" = "$reference" ] || fail "$name: mode 3 JSON"
  sed -n 2p "$work/$name.3" | grep -q '^{"errors":\[.*"ack":"ISA\*' || fail "$name: mode 3 result"
  [ -z "$(sed -n 3p "$work/$name.3")" ] || fail "$name: no blank line before the acknowledgment"
  # The component separator comes back from its JSON escape.
  sed -n 4p "$work/$name.3" | grep -q '^ISA\*.*\*P\*>~GS\*FA\*.*~ST\*999\*.*~IEA\*1\*[0-9]*~$' ||
    fail "$name: acknowledgment $(sed -n 4p "$work/$name.3")"
  if "$host" "$input" "$work/other_maps.json" 1 > /dev/null 2> "$work/$name.err"; then
    fail "$name: a map configuration without the 850 passed"
  fi
  grep -q '^parse answered 201: ' "$work/$name.err" || fail "$name: $(cat "$work/$name.err")"
  local mode
  for mode in 0 4 12 ""; do
    if "$host" "$input" "$work/maps.json" "$mode" > /dev/null 2>&1; then
      fail "$name: mode '$mode' passed"
    fi
  done
}
check_host tree "$tree_host"
check_host pkg-config "$work/pc_host"
check_host cmake "$work/cmake_host/example_host"
echo "install ok"
