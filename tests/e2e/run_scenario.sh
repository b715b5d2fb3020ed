#!/usr/bin/env bash
# Runs one end-to-end scenario: the real binary in a tmux pane of 80x25.
#
#   run_scenario.sh SCENARIO_DIR TERNOK_BINARY BUILD_DIR
#
# The scenario's `script` is sourced with these at hand:
#   WORK                 the scenario's own scratch folder, the program's cwd;
#                        the scenario's files/ folder is copied into it
#   BUILD                the build folder (translator tools live there)
#   REPO                 the repository (examples live there)
#   start [COLS ROWS]    start ternok in WORK (default 80x25) and wait for it;
#                        a second start keeps the ended run's pane aside
#   use_locale NAME      LC_ALL for the next starts (default C.UTF-8); a locale
#                        the machine lacks is made from the C library's
#                        sources into a private LOCPATH, or the scenario is
#                        skipped. A character set other than UTF-8 and ASCII
#                        gets a terminal of that set (see `terminal`)
#   try_locale NAME      the same, but returns 1 (reason in NO_LOCALE)
#                        instead of skipping
#   terminal SET [silent] the terminal for the next starts: utf-8 (tmux
#                        itself) or a character set tmux's pane is seen
#                        through (charset_pty.py); silent: it never answers
#                        a cursor position request
#   use_term NAME        TERM for the next starts (default: tmux's own)
#   read_only DIR...     the folders (under WORK) read-only for the next
#                        starts: their write bits taken away, or for root,
#                        who writes anyway, read-only bind mounts in a mount
#                        namespace of the editor's own; skips the scenario
#                        where neither can be had
#   heap_checks          the next starts under glibc's heap checks
#                        (tests/with_heap_checks.sh): a heap corrupted
#                        anywhere, in libvterm too, ends the editor
#   expect_redrawn_alike wait until the screen is still, then check that
#                        drawing it whole again (the pane resized and back)
#                        gives the same cells, colours and attributes
#   skip MESSAGE         end the scenario as skipped
#   start_typing STRING  start ternok (80x25) and type STRING at once, before
#                        it has come up
#   signal SIG           send SIG to the running ternok
#   keys ARG...          tmux send-keys (key names: Tab Enter Escape BSpace Up ...)
#   menu CAPTION...      choose the menu item shown as CAPTION (or as the
#                        next one, for another character set): TAB, the
#                        highlight taken there from wherever it stands (the
#                        items are read off row 2 of the editing screen),
#                        Enter
#   menu_in TARGET CAPTION... the same in another tmux pane
#   highlight_in TARGET CAPTION... as menu_in, but the menu is left open
#                        on the item, without the Enter
#   text STRING          type STRING literally
#   expect_row N TEXT    wait until screen row N (1-based) reads TEXT
#                        (trailing blanks ignored)
#   expect_text N TEXT   wait until row N (1-18) of the text area, columns
#                        2 to 79, reads TEXT (trailing blanks ignored)
#   expect_screen FILE   wait until the whole screen equals FILE (in the
#                        scenario folder; trailing blanks ignored)
#   expect_contains TEXT wait until TEXT stands somewhere on the screen
#   expect_exit STATUS   wait until ternok has ended with STATUS (taken by
#                        the shell that started it: tmux can be late to reap
#                        a program, and its pane status then stays empty)
#   screen               print the screen as it stands
#   fail MESSAGE         fail the scenario
# Every wait gives up after $E2E_WAIT seconds (default 10).
set -u
export LC_ALL=C.UTF-8 # tmux's own, and the default for ternok

SCENARIO=$(cd "$1" && pwd)
REPO=$(cd "$(dirname "$0")/../.." && pwd)
TERNOK=$(realpath "$2")
BUILD=$(realpath "$3")
E2E_WAIT=${E2E_WAIT:-10}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/ternok-e2e.XXXXXX")
SOCKET="ternok-e2e-$$"
CONF="$WORK/.tmux.conf"

# The program may still write into WORK as tmux hangs it up (the emergency
# save): wait for it to end before removing the folder.
cleanup() {
    local pid shell
    pid=""
    for shell in $(tmux -L "$SOCKET" list-panes -a -F '#{pane_pid}' 2>/dev/null); do
        pid="$pid $shell $(pgrep -P "$shell" | tr '\n' ' ')"
    done
    tmux -L "$SOCKET" kill-server 2>/dev/null
    local p
    for p in $pid; do
        for _ in $(seq 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.02; done
    done
    chmod -R u+w "$WORK" 2>/dev/null # folders read_only took the write bits of
    rm -rf "$WORK"
}
trap cleanup EXIT

[ -d "$SCENARIO/files" ] && cp -r "$SCENARIO/files/." "$WORK/"
printf 'set -g status off\nset -g remain-on-exit on\nset -g history-limit 0\n' >"$CONF"

skip() {
    echo "SKIP [$(basename "$SCENARIO")]: $*"
    exit 77
}

CASE="" # set by a scenario that runs several cases, for its messages
fail() {
    echo "FAIL [$(basename "$SCENARIO")]: ${CASE:+$CASE: }$*" >&2
    echo "--- screen ---" >&2
    screen >&2
    echo "--------------" >&2
    exit 1
}

tm() { tmux -L "$SOCKET" -f "$CONF" "$@"; }

screen() { tm capture-pane -p -t e2e 2>/dev/null; }

rstrip() { sed -e 's/[[:space:]]*$//'; }

# Calls "$@" until it succeeds or the wait runs out.
wait_for() {
    local deadline=$((SECONDS + E2E_WAIT))
    while ! "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

# ---- Locales and terminals ----
TERNOK_LOCALE=C.UTF-8
TERNOK_LOCPATH=""  # set for a locale made here
TERMINAL_SET=utf-8
TERMINAL_SILENT=""
TERNOK_TERM=""

use_term() { TERNOK_TERM=$1; }

TERNOK_WRAP="" # what the editor is started through, before its environment
heap_checks() { TERNOK_WRAP="${TERNOK_WRAP:+$TERNOK_WRAP }'$REPO/tests/with_heap_checks.sh'"; }
read_only() {
    local dir
    if [ "$(id -u)" != 0 ]; then
        for dir in "$@"; do chmod a-w "$dir"; done
        return
    fi
    # Each folder before -- made read-only in the namespace, then the rest run.
    cat >"$WORK/.read_only.sh" <<'END'
#!/bin/sh
while [ "$1" != -- ]; do
    mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" "$1" || exit 125
    shift
done
shift
exec "$@"
END
    chmod +x "$WORK/.read_only.sh"
    unshare -m --propagation private "$WORK/.read_only.sh" "$@" -- true ||
        skip "no read-only folder can be had here (as root, a mount namespace is needed)"
    unshare -m --propagation private "$WORK/.read_only.sh" "$@" -- touch "$1/.w" 2>/dev/null &&
        skip "the folders stay writable here"
    TERNOK_WRAP="unshare -m --propagation private '$WORK/.read_only.sh'"
    for dir in "$@"; do TERNOK_WRAP="$TERNOK_WRAP '$(realpath "$dir")'"; done
    TERNOK_WRAP="$TERNOK_WRAP --"
}

locale_exists() { [ -z "$(LOCPATH=${2:-} LC_ALL=$1 locale 2>&1 >/dev/null)" ]; }

# ru_RU.KOI8-R from the sources ru_RU and KOI8-R, into WORK/.locales.
make_locale() {
    local name=$1 dir="$WORK/.locales"
    NO_LOCALE="no localedef to make $name"
    command -v localedef >/dev/null || return 1
    mkdir -p "$dir"
    NO_LOCALE="cannot make the locale $name (are the C library's locale sources installed?)"
    localedef -i "${name%%.*}" -f "${name#*.}" "$dir/$name" >/dev/null 2>&1 || return 1
    TERNOK_LOCPATH=$dir
}

# Like use_locale, but a locale that cannot be had only returns 1, with the
# reason in NO_LOCALE.
try_locale() {
    TERNOK_LOCALE=$1
    TERNOK_LOCPATH=""
    locale_exists "$1" || make_locale "$1" || return 1
    NO_LOCALE="the locale $1 cannot be used"
    locale_exists "$1" "$TERNOK_LOCPATH" || return 1
    local set
    set=$(LOCPATH=$TERNOK_LOCPATH LC_ALL=$1 locale charmap)
    case $set in
    UTF-8 | ANSI_X3.4-1968) terminal utf-8 ;;
    *) terminal "$set" ;;
    esac
}

use_locale() { try_locale "$1" || skip "$NO_LOCALE"; }

terminal() {
    TERMINAL_SET=$1
    TERMINAL_SILENT=""
    if [ "${2:-}" = silent ]; then TERMINAL_SILENT=--silent; fi
}

# The command line that starts ternok in the chosen locale and terminal.
ternok_command() {
    local env="${TERNOK_WRAP:+$TERNOK_WRAP }env LC_ALL=$TERNOK_LOCALE"
    [ -n "$TERNOK_TERM" ] && env="$env TERM=$TERNOK_TERM"
    [ -n "$TERNOK_LOCPATH" ] && env="$env LOCPATH=$TERNOK_LOCPATH"
    if [ "$TERMINAL_SET" = utf-8 ] && [ -z "$TERMINAL_SILENT" ]; then
        echo "$env '$TERNOK'"
    else
        echo "$env python3 '$REPO/tests/e2e/charset_pty.py' $TERMINAL_SILENT $TERMINAL_SET -- '$TERNOK'"
    fi
}

RUNS=0
launch() {
    local cols=${1:-80} rows=${2:-25}
    RUNS=$((RUNS + 1))
    [ $RUNS -gt 1 ] && tm rename-session -t e2e "ended$RUNS"
    rm -f "$WORK/.status"
    tm new-session -d -s e2e -x "$cols" -y "$rows" -c "$WORK" \
        "$(ternok_command); echo \$? >'$WORK/.status'" || fail "tmux did not start"
}
start() {
    launch "$@"
    wait_for screen_has "Ternok" || fail "ternok did not come up"
}
start_typing() {
    launch
    text "$1"
    wait_for screen_has "Ternok" || fail "ternok did not come up"
}

signal() {
    local shell pid
    shell=$(tm display -p -t e2e '#{pane_pid}')
    pid=$(pgrep -P "$shell" -x ternok) || fail "no ternok under the pane's shell"
    kill "-$1" "$pid" || fail "cannot send SIG$1 to ternok"
}

keys() { tm send-keys -t e2e "$@"; }

# The captions of the menu bar on row 2 of TARGET, into `items`: none while
# row 2 is not the bar between the two sides of the title frame.
bar_items() {
    local bar
    bar=$(tm capture-pane -p -t "$1" 2>/dev/null | sed -n 2p)
    items=()
    [ ${#bar} -eq 80 ] && [ "${bar:0:1}" != " " ] && [ "${bar:0:1}" = "${bar:79:1}" ] || return 0
    read -r -a items <<<"${bar:1:78}"
}
bar_shows() { # bar_shows TARGET CAPTION...
    local target=$1 caption i items=()
    shift
    bar_items "$target"
    for caption in "$@"; do
        for i in "${!items[@]}"; do [ "${items[$i]}" = "$caption" ] && return 0; done
    done
    return 1
}
highlight_in() { # highlight_in TARGET CAPTION...
    local target=$1 caption i at=-1 moves=(Tab) items=()
    shift
    wait_for bar_shows "$target" "$@" || fail "the menu bar shows none of: $*"
    bar_items "$target"
    for caption in "$@"; do
        for i in "${!items[@]}"; do [ "${items[$i]}" = "$caption" ] && at=$i; done
    done
    for ((i = 1; i < ${#items[@]}; ++i)); do moves+=(Left); done
    for ((i = 0; i < at; ++i)); do moves+=(Right); done
    tm send-keys -t "$target" "${moves[@]}"
}
menu_in() { highlight_in "$@" && tm send-keys -t "$1" Enter; }
menu() { menu_in e2e "$@"; }
# tmux reads a trailing ';' as the end of its command: escape it.
text() {
    local s=$1
    [[ $s == *';' ]] && s="${s%;}\\;"
    tm send-keys -t e2e -l -- "$s"
}

# ---- Drawing ----

colours() { tm capture-pane -e -p -t e2e 2>/dev/null; }

# Until two looks a moment apart see the same screen.
settle() {
    local before now deadline=$((SECONDS + E2E_WAIT))
    before=$(colours)
    while sleep 0.15; do
        now=$(colours)
        [ "$now" = "$before" ] && return 0
        [ $SECONDS -ge $deadline ] && return 1
        before=$now
    done
}

# What the terminal shows after the changes drawn one by one, against the
# same screen drawn whole after a resize.
expect_redrawn_alike() {
    local width
    settle || fail "the screen does not settle"
    colours >"$WORK/.drawn"
    width=$(tm display -p -t e2e '#{window_width}')
    tm resize-window -t e2e -x $((width + 1))
    sleep 0.2
    tm resize-window -t e2e -x "$width"
    settle || fail "the screen does not settle after a resize"
    colours >"$WORK/.whole"
    python3 "$REPO/tests/e2e/screen_cells.py" "$WORK/.drawn" "$WORK/.whole" >"$WORK/.cells" ||
        fail "drawn by changes, the screen differs from the same screen drawn whole: $(cat "$WORK/.cells")"
}

row_is() { [ "$(screen | sed -n "${1}p" | rstrip)" = "$(printf '%s' "$2" | rstrip)" ]; }
text_row_is() {
    local line
    line=$(screen | sed -n "$(($1 + 4))p")
    [ "$(printf '%s' "${line:1:78}" | rstrip)" = "$(printf '%s' "$2" | rstrip)" ]
}
screen_has() { screen | grep -qF -- "$1"; }
screen_is() { diff <(screen | rstrip) <(rstrip <"$SCENARIO/$1") >/dev/null; }

expect_row() { wait_for row_is "$1" "$2" || fail "row $1 is not: '$2'"; }
expect_text() { wait_for text_row_is "$1" "$2" || fail "text row $1 is not: '$2'"; }
expect_contains() { wait_for screen_has "$1" || fail "screen does not show: '$1'"; }
expect_screen() {
    wait_for screen_is "$1" && return 0
    diff <(screen | rstrip) <(rstrip <"$SCENARIO/$1") >&2
    fail "screen differs from $1"
}

status_written() { [ -s "$WORK/.status" ]; }
expect_exit() {
    wait_for status_written || fail "ternok did not end"
    local status
    status=$(cat "$WORK/.status")
    [ "$status" = "$1" ] || fail "ternok ended with status $status, not $1"
}

cd "$WORK" || exit 1
# shellcheck source=/dev/null
source "$SCENARIO/script"
echo "ok [$(basename "$SCENARIO")]"
