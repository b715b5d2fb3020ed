#!/usr/bin/env bash
# The layers of src/ are one-way: a file in src/<layer>/ includes only the
# headers of its own layer and of the layers before it, and src/main.cpp
# sits above them all. The terminal backend stands beside the order: it may
# use the layers before it, and only src/main.cpp opens it, so no layer
# above depends on a real terminal. libvterm belongs to the child terminal
# and ncurses to the terminal backend. Every include that breaks a rule is
# named with its file and line; the status is 1 when there is one.
#
#   check_layers.sh SRC_DIR
set -u

src=${1:?usage: check_layers.sh SRC_DIR}
layers=(shared system ui term editor report translate commands app)
# Beside the order: the folder, and the layer after which it stands.
backend=terminal
backend_after=system

rank() { # rank LAYER: its place in the order, or nothing for a folder that is none
    local i
    if [ "$1" = "$backend" ]; then
        rank "$backend_after"
        return
    fi
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && echo "$i" && return
    done
}

# Only this layer may include these system headers.
library_owner() {
    case $1 in
    vterm.h) echo term ;;
    ncurses.h | ncursesw/* | curses.h | term.h) echo "$backend" ;;
    esac
}

# #include "folder/name.h" or #include <name.h>: the bracket, then the name.
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'

faults=0
fault() {
    echo "$1: $2" >&2
    faults=$((faults + 1))
}

check_file() { # check_file PATH LAYER RANK
    local path=$1 layer=$2 own=$3 number=0 line target folder theirs owner
    while IFS= read -r line || [ -n "$line" ]; do
        number=$((number + 1))
        [[ $line =~ $include ]] || continue
        target=${BASH_REMATCH[2]}
        if [ "${BASH_REMATCH[1]}" = "<" ]; then
            owner=$(library_owner "$target")
            if [ -n "$owner" ] && [ "$owner" != "$layer" ]; then
                fault "$path:$number" "$line: only $owner uses <$target>"
            fi
            continue
        fi
        [[ $target == */* ]] || continue # a header beside the file
        folder=${target%%/*}
        theirs=$(rank "$folder")
        if [ -z "$theirs" ]; then
            fault "$path:$number" "$line: $folder is not a layer of src/"
        elif [ "$folder" = "$backend" ] && [ "$layer" != "$backend" ] && [ "$layer" != main ]; then
            fault "$path:$number" "$line: only main.cpp opens the terminal backend ($backend)"
        elif [ "$theirs" -gt "$own" ]; then
            fault "$path:$number" "$line: $layer may not use $folder, which comes after it (${layers[*]})"
        fi
    done <"$path"
}

for dir in "$src"/*/; do
    layer=$(basename "$dir")
    own=$(rank "$layer")
    if [ -z "$own" ]; then
        fault "$dir" "a folder that is no layer: add it to the order in $0"
        continue
    fi
    for path in "$dir"*.h "$dir"*.cpp; do
        [ -e "$path" ] && check_file "$path" "$layer" "$own"
    done
done
[ -e "$src/main.cpp" ] && check_file "$src/main.cpp" main "${#layers[@]}"

[ "$faults" -eq 0 ] && exit 0
echo "$faults include(s) against the layer order" >&2
exit 1
