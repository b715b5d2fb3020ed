#!/usr/bin/env bash
# Builds the Debian package once into a folder of its own, unpacks it and
# checks what it holds: the same tree as a prefix install under /usr, with
# the man pages and the changelog compressed, and fields a package needs.
#
#   package_test.sh CPACK BUILD_DIR VERSION
set -u
here=$(cd "$(dirname "$0")" && pwd)
cpack=$1
build=$(realpath "$2")
version=$3

fail() { echo "FAIL [package]: $*" >&2; exit 1; }
# The package's dependencies are computed by dpkg-shlibdeps; CPack's DEB
# generator also needs file(1).
for tool in dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool (scripts/deps.sh test)"; exit 77; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ternok-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=layout.sh
source "$here/layout.sh"

"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/log" 2>&1 ||
    { cat "$scratch/log" >&2; fail "cpack failed"; }
deb="$scratch/out/ternok_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$scratch/out")"

dpkg-deb -x "$deb" "$scratch/root" || fail "dpkg-deb -x failed"
[ "$(ls "$scratch/root")" = usr ] || fail "the package installs outside /usr: $(ls "$scratch/root")"
check_layout "$scratch/root/usr" package

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ternok ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[[ $(field Description) == *"teaching language"*$'\n'" "* ]] ||
    fail "Description has no summary and long text: $(field Description)"
for lib in libc6 libncursesw6 libvterm0; do
    re=", $lib[ ,]"
    [[ ", $(field Depends)," =~ $re ]] || fail "Depends lacks $lib: $(field Depends)"
done

# Owned by root, files 0644 or 0755, folders 0755.
dpkg-deb -c "$deb" | awk '
    $2 != "root/root" { print "owner", $2, $6; bad = 1 }
    $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "mode", $1, $6; bad = 1 }
    $1 ~ /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x" { print "mode", $1, $6; bad = 1 }
    END { exit bad }' >&2 || fail "wrong owners or modes"

# The programs are stripped, whichever compiler and strip the build found.
for f in bin/ternok lib/ternok/preproc.exe lib/ternok/scaner.exe lib/ternok/compiler.exe; do
    [[ $(file -b "$scratch/root/usr/$f") == *", stripped"* ]] || fail "$f is not stripped"
done

# gzip without a time stamp (bytes 4 to 7 of the header) or a file name.
for gz in $(find "$scratch/root" -name '*.gz'); do
    gzip -t "$gz" || fail "$gz is broken"
    [ "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' \n')" = 0000000000 ] ||
        fail "$gz carries a name or a time stamp"
done
[[ $(zcat "$scratch/root/usr/share/doc/ternok/changelog.gz" | head -1) == "ternok ($version) "* ]] ||
    fail "the changelog's first entry is not $version"

# Where lintian is at hand (scripts/deps.sh package), it must find no error.
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$scratch/lintian" 2>&1 ||
        { cat "$scratch/lintian" >&2; fail "lintian reports errors"; }
fi

# The package's tree works where it was unpacked.
check_commands "$scratch/root/usr" "$version" "$scratch"
echo "ok [package]"
