# Shared by the install tests: what an installed tree holds and how its two
# commands behave. Sourced; expects `fail` to be defined.
#
#   check_layout ROOT KIND     ROOT is the prefix (or usr/ of the package);
#                              KIND is plain, or package where the man pages
#                              and the changelog are compressed
#   check_commands ROOT VERSION SCRATCH

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TOOLS=(preproc.exe scaner.exe compiler.exe)

expected_files() {
    local sfx= t e
    [ "$1" = package ] && sfx=.gz
    echo bin/ternok
    echo bin/ternok-workspace
    echo bin/ternok-check
    for t in "${TOOLS[@]}"; do echo "lib/ternok/$t"; done
    for e in "$REPO"/examples/*.tnk; do echo "share/ternok/examples/${e##*/}"; done
    for e in ternok ternok-workspace ternok-check; do
        echo "share/man/man1/$e.1$sfx"
        echo "share/man/ru/man1/$e.1$sfx"
    done
    echo share/doc/ternok/README.md
    echo share/doc/ternok/LANGUAGE.md
    echo share/doc/ternok/TRANSLATOR.md
    echo share/doc/ternok/PHASES.md
    echo share/doc/ternok/copyright
    echo "share/doc/ternok/changelog$sfx"
    [ "$1" = package ] && echo share/lintian/overrides/ternok
    true
}

check_layout() {
    local root=$1 kind=$2 sfx= f e
    [ "$kind" = package ] && sfx=.gz
    diff <(expected_files "$kind" | sort) <(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >&2 ||
        fail "$root does not hold exactly the expected files (< expected, > found)"
    for f in bin/ternok bin/ternok-workspace bin/ternok-check "${TOOLS[@]/#/lib/ternok/}"; do
        [ -x "$root/$f" ] || fail "$f is not executable"
    done
    for e in "$REPO"/examples/*.tnk; do
        cmp -s "$e" "$root/share/ternok/examples/${e##*/}" || fail "example ${e##*/} differs"
    done
    cmp -s "$REPO/README.md" "$root/share/doc/ternok/README.md" || fail "README differs"
    # Debian's copyright file names the licence and carries LICENSE's terms.
    f=$root/share/doc/ternok/copyright
    head -1 "$f" | grep -q '^Format: .*copyright-format/1.0/$' || fail "copyright is not machine-readable"
    grep -qx 'License: Expat' "$f" || fail "copyright names no Expat licence"
    diff <(awk '/^License: Expat$/ { n = NR } { line[NR] = $0 } END { for (i = n + 1; i <= NR; ++i) print line[i] }' "$f" |
        sed 's/^ //; s/^\.$//') <(tail -n +5 "$REPO/LICENSE") >&2 ||
        fail "the licence in copyright is not LICENSE's (< copyright, > LICENSE)"
    # The Russian pages are UTF-8 and in Russian.
    for f in ternok ternok-workspace ternok-check; do
        f=$root/share/man/ru/man1/$f.1$sfx
        if [ -n "$sfx" ]; then zcat "$f"; else cat "$f"; fi | iconv -f UTF-8 -t UTF-8 >/dev/null ||
            fail "$f is not UTF-8"
        if [ -n "$sfx" ]; then zcat "$f"; else cat "$f"; fi | grep -q 'каталог' ||
            fail "$f is not in Russian"
    done
}

check_commands() {
    local root=$1 version=$2 scratch=$3 out status ws
    out=$("$root/bin/ternok" --version 2>&1) || fail "ternok --version failed"
    [ "$out" = "ternok $version" ] || fail "ternok --version says '$out'"
    out=$("$root/bin/ternok-check" --version 2>&1) || fail "ternok-check --version failed"
    [ "$out" = "ternok-check $version" ] || fail "ternok-check --version says '$out'"
    out=$("$root/bin/ternok-workspace" --version 2>&1) || fail "ternok-workspace --version failed"
    [ "$out" = "ternok-workspace $version" ] || fail "ternok-workspace --version says '$out'"
    out=$(LC_ALL=C.UTF-8 "$root/bin/ternok" --help) || fail "ternok --help failed"
    [[ $out == *"Использование: ternok"*"Usage: ternok"* ]] || fail "ternok --help: $out"
    out=$(LC_ALL=C "$root/bin/ternok" --help) || fail "ternok --help in C failed"
    [[ $out == "Usage: ternok"* ]] || fail "ternok --help in the C locale: $out"
    out=$("$root/bin/ternok" --frobnicate 2>/dev/null)
    status=$?
    [ $status -eq 2 ] && [ -z "$out" ] || fail "a wrong argument gave $status and '$out'"
    out=$(LC_ALL=C "$root/bin/ternok" --frobnicate 2>&1)
    [[ $out == "ternok: unknown argument '--frobnicate'"*"Usage: ternok"* ]] ||
        fail "a wrong argument is not named before the usage: $out"
    out=$(LC_ALL=C.UTF-8 "$root/bin/ternok" 2>&1 </dev/null)
    status=$?
    [ $status -eq 1 ] && [ "$out" = "ternok: стандартный ввод и вывод должны быть терминалом
ternok: standard input and output must be a terminal" ] ||
        fail "ternok without a terminal gave $status and '$out'"

    # A fresh folder, two levels deep, with a blank in its name.
    ws="$scratch/class 1/ws"
    # The hint starts the editor as it stands: by its path while its folder
    # is not on PATH, by its name once it is.
    out=$("$root/bin/ternok-workspace" "$ws") || fail "ternok-workspace failed"
    [ "$out" = "cd $(printf '%q' "$ws") && $(printf '%q' "$(realpath "$root/bin/ternok")")" ] ||
        fail "ternok-workspace off PATH says '$out'"
    out=$(PATH="$root/bin:$PATH" "$root/bin/ternok-workspace" "$ws") || fail "ternok-workspace failed"
    [ "$out" = "cd $(printf '%q' "$ws") && ternok" ] || fail "ternok-workspace on PATH says '$out'"
    check_workspace "$root" "$ws"
    check_check "$root" "$ws"

    # Twice: a student's changed example stays, a stale link is renewed, a
    # file that is not a link is left alone with a word on stderr.
    echo "my own" >"$ws/Summa.tnk"
    ln -sfn /nonexistent/preproc.exe "$ws/preproc.exe"
    rm "$ws/compiler.exe" && echo "a student's file" >"$ws/compiler.exe"
    rm "$ws/Fibo.tnk"
    out=$("$root/bin/ternok-workspace" "$ws" 2>"$scratch/err") || fail "a second run failed"
    grep -q "compiler.exe is not a link" "$scratch/err" || fail "no warning about compiler.exe"
    [ "$(cat "$ws/Summa.tnk")" = "my own" ] || fail "the changed example was overwritten"
    [ "$(cat "$ws/compiler.exe")" = "a student's file" ] || fail "a student's file was overwritten"
    [ "$(readlink "$ws/preproc.exe")" = "$(realpath "$root/lib/ternok/preproc.exe")" ] ||
        fail "the stale link was not renewed"
    cmp -s "$REPO/examples/Fibo.tnk" "$ws/Fibo.tnk" || fail "a removed example did not come back"

    # Misuse.
    "$root/bin/ternok-workspace" >/dev/null 2>&1
    [ $? -eq 2 ] || fail "ternok-workspace without a folder does not end with 2"
    touch "$scratch/plain"
    "$root/bin/ternok-workspace" "$scratch/plain" >/dev/null 2>&1
    [ $? -eq 1 ] || fail "ternok-workspace on a plain file does not end with 1"
    out=$("$root/bin/ternok-workspace" --tools "$scratch/no tools" "$scratch/ws2" 2>&1 >/dev/null)
    status=$?
    [ $status -eq 1 ] && [ "$out" = "ternok-workspace: no folder of translator tools: $scratch/no tools" ] ||
        fail "ternok-workspace without its tools gave $status and '$out'"
}

# A folder made by ternok-workspace: links to the installed tools, copies of
# the examples that the student may change.
check_workspace() {
    local root=$1 ws=$2 t e
    for t in "${TOOLS[@]}"; do
        [ -L "$ws/$t" ] || fail "$ws/$t is not a link"
        [ "$(readlink "$ws/$t")" = "$(realpath "$root/lib/ternok/$t")" ] ||
            fail "$ws/$t points to $(readlink "$ws/$t")"
    done
    for e in "$REPO"/examples/*.tnk; do
        [ ! -L "$ws/${e##*/}" ] && [ -w "$ws/${e##*/}" ] || fail "${e##*/} is not a writable copy"
        cmp -s "$e" "$ws/${e##*/}" || fail "${e##*/} was not copied"
    done
}

# The installed check finds the installed tools by itself; a student's
# folder of links to them agrees, and a tool of their own that is not
# there yet is named.
check_check() {
    local root=$1 ws=$2 out
    out=$(cd "$ws" && "$root/bin/ternok-check" --count 5) ||
        fail "ternok-check on a fresh workspace: $out"
    [[ $out == *"по эталонным из $(realpath "$root/lib/ternok")."* ]] ||
        fail "ternok-check did not find the installed tools: $out"
    mkdir -p "$ws/mine" && printf '#!/bin/sh\nexit 0\n' >"$ws/mine/scaner.exe" &&
        chmod +x "$ws/mine/scaner.exe" || fail "cannot write a scanner"
    out=$("$root/bin/ternok-check" --count 0 "$ws/mine")
    [ $? -eq 1 ] && [[ $out == *"Первое расхождение scaner.exe"* ]] ||
        fail "ternok-check passed a scanner that writes nothing: $out"
}
