#!/usr/bin/env bash
# The layer check itself: on a small tree it names every include that goes
# against the order or uses another layer's library, and passes a tree
# that keeps the rules.
set -u
checker=$(dirname "$0")/check_layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{shared,system,terminal,ui,term,editor}

printf '#include "shared/a.h"\n#include <string>\n' >"$tree/ui/fine.cpp"
printf '#include "system/a.h"\n#include <ncursesw/curses.h>\n' >"$tree/terminal/fine.cpp"
printf '#include <vterm.h>\n' >"$tree/term/fine.cpp"
printf '#include "terminal/a.h"\n#include "editor/a.h"\n' >"$tree/main.cpp"
"$checker" "$tree" 2>"$tree/out" || { echo "FAIL: a tree that keeps the rules is refused:"; cat "$tree/out"; exit 1; }

printf '// up\n#include "editor/grid.h"\n' >"$tree/ui/up.cpp"
printf '#include <vterm.h>\n' >"$tree/editor/vterm.cpp"
printf '#include "nowhere/x.h"\n' >"$tree/shared/stray.cpp"
printf '#include "terminal/a.h"\n' >"$tree/editor/screen.cpp"
printf '#include <ncursesw/curses.h>\n' >"$tree/system/curses.cpp"
printf '#include "ui/console.h"\n' >"$tree/terminal/up.cpp"
if "$checker" "$tree" 2>"$tree/out"; then
    echo "FAIL: a tree that breaks the rules passes"
    exit 1
fi
for where in ui/up.cpp:2 editor/vterm.cpp:1 shared/stray.cpp:1 editor/screen.cpp:1 system/curses.cpp:1 \
    terminal/up.cpp:1; do
    grep -q "$where" "$tree/out" || { echo "FAIL: $where is not named:"; cat "$tree/out"; exit 1; }
done
echo "the layer check names every fault"
