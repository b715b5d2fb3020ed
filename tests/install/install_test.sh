#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses it there: the files, the
# version, a student's workspace, and the installed editor reading,
# compiling and running an example in tmux.
#
#   install_test.sh CMAKE BUILD_DIR VERSION
set -u
here=$(cd "$(dirname "$0")" && pwd)
cmake=$1
build=$(realpath "$2")
version=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ternok-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL [install]: $*" >&2; exit 1; }
# shellcheck source=layout.sh
source "$here/layout.sh"

prefix="$scratch/pre fix"
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/log" 2>&1 ||
    { cat "$scratch/log" >&2; fail "cmake --install failed"; }
check_layout "$prefix" plain
check_commands "$prefix" "$version" "$scratch"

export PREFIX=$prefix
"$here/../e2e/run_scenario.sh" "$here/installed_editor" "$prefix/bin/ternok" "$build" || exit 1
echo "ok [install]"
