#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -eu
packages="cmake make g++ clang libclang-rt-14-dev llvm libboost-json1.81-dev libicu-dev
  libcurl4-openssl-dev libgtest-dev libbenchmark-dev python3 binutils pkg-config"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq $missing
fi
