#!/bin/sh
# Usage: versions_agree.sh VERSION_HEADER PROGRAM...
# Each program's --version prints "NAME VERSION" with its own name and the build's one version.
set -eu
header=$1
shift
expected=$(sed -n 's/^#define LANXI_VERSION "\(.*\)"$/\1/p' "$header")
[ -n "$expected" ] || { echo "no LANXI_VERSION in $header"; exit 1; }
for program in "$@"; do
  printed=$("$program" --version)
  if [ "$printed" != "$(basename "$program") $expected" ]; then
    echo "$program --version printed \"$printed\", expected \"$(basename "$program") $expected\""
    exit 1
  fi
done
echo "all print $expected"
