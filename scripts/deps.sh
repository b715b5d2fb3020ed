#!/usr/bin/env bash
# Checks that every build and test dependency is present; installs what is
# missing with apt-get when running as root, otherwise says what to run.
set -u

missing=()
need() { # need PACKAGE TEST...
    local pkg=$1; shift
    "$@" >/dev/null 2>&1 || missing+=("$pkg")
}
have_header() { [ -e "/usr/include/$1" ]; }

need g++            command -v g++
need cmake          command -v cmake
need make           command -v make
need pkg-config     command -v pkg-config
need libncurses-dev have_header ncursesw/ncurses.h
need libgtest-dev   have_header gtest/gtest.h
need libvterm-dev   have_header vterm.h
need tmux           command -v tmux
need python3        command -v python3

# ---- bench: what only `make bench` needs (scripts/deps.sh bench) ----
if [ "${1:-}" = bench ]; then
    need tcc        command -v tcc
fi

[ ${#missing[@]} -eq 0 ] && exit 0

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "deps: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2 && $cmd >&2 && exit 0
    echo "deps: apt-get failed; run: $cmd" >&2
    exit 1
fi
echo "deps: missing ${missing[*]}." >&2
echo "deps: install them with: sudo $cmd" >&2
exit 1
