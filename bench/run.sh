#!/usr/bin/env bash
# Times the translator tools and the executables they produce against gcc and
# python3 (bench/bench.py), the editor's start-up (bench/startup.py), the
# editor taking a 1 MB paste (bench/paste.py), the editor's terminal output
# per key against nano and vim (bench/editor_bench.py) and Read of large
# files (read_bench). Run by `make bench` after the build.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../build}
python3 "$here/bench.py" "$build"
echo
python3 "$here/startup.py" "$build"
echo
python3 "$here/paste.py" "$build"
echo
python3 "$here/editor_bench.py" "$build"
echo
"$build/bench/read_bench" "${TMPDIR:-/tmp}"
