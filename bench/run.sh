#!/usr/bin/env bash
# Times the translator tools and the executables they produce against gcc and
# python3 (bench/bench.py). Run by `make bench` after the build.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec python3 "$here/bench.py" "${BUILD_DIR:-$here/../build}"
