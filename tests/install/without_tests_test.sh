#!/usr/bin/env bash
# With BUILD_TESTING off the tree configures without any test framework and
# defines no test programs: a machine that only builds needs no GoogleTest.
# Such a plain build shows the compiler's warnings but does not stop on them.
#
#   without_tests_test.sh CMAKE SOURCE_DIR
set -u
cmake=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ternok-notests.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL [without tests]: $*" >&2; exit 1; }

"$cmake" -S "$2" -B "$scratch" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$scratch/log" 2>&1 || { cat "$scratch/log" >&2; fail "configuring without tests failed"; }
commands=$scratch/compile_commands.json
grep -q -- ' -Wall ' "$commands" || fail "the warnings are not turned on"
grep -q -- ' -Werror' "$commands" && fail "a plain build treats warnings as errors"
targets=$("$cmake" --build "$scratch" --target help) || fail "no target list"
for t in ternok preproc scaner compiler; do
    grep -qx "\.\.\. $t" <<<"$targets" || fail "no target $t"
done
for t in unit_tests tool_tests; do
    grep -q "$t" <<<"$targets" && fail "the target $t is defined"
done
echo "ok [without tests]"
