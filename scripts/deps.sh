#!/usr/bin/env bash
# Checks that the dependencies of one use of the tree are present; installs
# what is missing with apt-get when running as root, otherwise says what to
# run.
#
#   scripts/deps.sh [build|test|package|bench]     (default: build)
#
# build    make build, make run: compiler, CMake, ncursesw, libvterm
# test     make test, make test-sanitize, make test-config: build, and what
#          the tests use
# package  make package: build, and what makes and checks the .deb
# bench    make bench: build, and what the benchmarks compare against
set -u

missing=()
need() { # need PACKAGE TEST...
    local pkg=$1; shift
    "$@" >/dev/null 2>&1 || missing+=("$pkg")
}
have_header() { [ -e "/usr/include/$1" ]; }

# ---- build ----
build_deps() {
    need g++            command -v g++
    need cmake          command -v cmake
    need make           command -v make
    need pkg-config     command -v pkg-config
    need libncurses-dev have_header ncursesw/ncurses.h
    need libvterm-dev   have_header vterm.h
}

# ---- test ----
test_deps() {
    build_deps
    need libgtest-dev   have_header gtest/gtest.h
    need tmux           command -v tmux
    need groff-base     command -v groff
    # The locale scenarios build KOI8-R and CP1251 locales from these
    # sources and read the screen through a small Python pty harness.
    need locales        test -e /usr/share/i18n/charmaps/KOI8-R.gz
    need python3        command -v python3
    # CI builds and tests the tree with Clang too (make test-config).
    need clang          command -v clang++
    # The translator's tests look into the executables as a student does:
    # gdb on the program, readelf, objdump and nm on the file.
    need gdb            command -v gdb
    need binutils       command -v objdump
    # The package test runs where Debian's packaging tools are at home.
    if command -v dpkg-deb >/dev/null; then
        need dpkg-dev   command -v dpkg-shlibdeps
        need file       command -v file
    fi
}

# ---- package ----
package_deps() {
    build_deps
    need dpkg-dev       command -v dpkg-shlibdeps
    need file           command -v file
    need lintian        command -v lintian
}

# ---- bench ----
bench_deps() {
    build_deps
    need python3        command -v python3
    # The editor benchmark measures nano beside ternok.
    need nano           command -v nano
    # The translator's benchmark compiles the same programs in C with tcc.
    need tcc            command -v tcc
}

case ${1:-build} in
build | test | package | bench) "${1:-build}_deps" ;;
*) echo "usage: scripts/deps.sh [build|test|package|bench]" >&2; exit 2 ;;
esac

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
