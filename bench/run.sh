#!/usr/bin/env bash
# Times the translator tools and the executables they produce against gcc and
# python3 (bench/bench.py), and the editor taking a 1 MB paste
# (bench/paste.py). Run by `make bench` after the build.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../build}
python3 "$here/bench.py" "$build"
echo
exec python3 "$here/paste.py" "$build"
