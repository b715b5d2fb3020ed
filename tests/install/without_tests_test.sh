#!/usr/bin/env bash
# With BUILD_TESTING off the tree configures without any test framework and
# defines no test programs: a machine that only builds needs no GoogleTest.
# Such a plain build shows the compiler's warnings but does not stop on them.
# A folder whose tests are turned off after it had them leaves ctest nothing
# to run: the old test programs no longer build, and would pass.
#
#   without_tests_test.sh CMAKE CTEST SOURCE_DIR
set -u
cmake=$1
ctest=$2
shift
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

was=$scratch/was
"$cmake" -S "$2" -B "$was" -DBUILD_TESTING=ON >"$scratch/log" 2>&1 ||
    { cat "$scratch/log" >&2; fail "configuring with the tests failed"; }
[ "$(cd "$was" && "$ctest" -N | sed -n 's/^Total Tests: //p')" -gt 0 ] ||
    fail "a folder configured with the tests has none"
"$cmake" -S "$2" -B "$was" -DBUILD_TESTING=OFF >"$scratch/log" 2>&1 ||
    { cat "$scratch/log" >&2; fail "turning the tests off failed"; }
left=$(cd "$was" && "$ctest" -N | sed -n 's/^Total Tests: //p')
[ "${left:-0}" -eq 0 ] || fail "ctest still finds $left tests after they were turned off"
echo "ok [without tests]"
