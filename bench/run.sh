#!/usr/bin/env bash
# Times the translator tools and the executables they produce against gcc and
# python3 (bench/bench.py), and Read of large files (read_bench). Run by
# `make bench` after the build.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../build}
python3 "$here/bench.py" "$build"
"$build/bench/read_bench" "${TMPDIR:-/tmp}"
