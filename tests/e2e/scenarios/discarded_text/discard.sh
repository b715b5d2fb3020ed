# What the scenarios of discarded texts share: the prompt, the
# copies in a folder, and the three ways to throw a text away with the
# screens each shows by itself. Sourced by their scripts.
# Answers the prompt of Read or Save with NAME.
name() {
    expect_contains "* "
    keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
    text "$1"
    keys Enter
}

# The records of ROWS, as Save writes them.
records() { printf '%-78s\n\r' "$@"; }
# The copies in FOLDER (default: here), one "name=rows" a line, the rows
# of each copy read back as its records.
copies() {
    local f
    for f in "${1:-.}"/*.save*; do
        [ -e "$f" ] || continue
        printf '%s=' "${f#./}"
        tr -d '\r' <"$f" | sed 's/ *$//' | paste -sd'|'
    done
}
expect_copies() {
    local got
    got=$(copies "${2:-.}")
    [ "$got" = "$1" ] || fail "the copies are '$got', not '$1'"
}
# Each copy's bytes are exactly the records of its rows.
expect_records() { # FILE ROWS...
    local file=$1
    shift
    cmp -s "$file" <(records "$@") || fail "$file is not the records of $*: $(od -c "$file" | head -3)"
}

# ---- The discards ----
# The screens each command shows by itself: New the start screen, Read the
# file's text under its name, Exit its window (rows 7 to 17) over whatever
# text stands.
window_is() {
    diff <(screen | sed -n 7,17p | rstrip) \
        <(sed -n 7,17p "$SCENARIO/../discarded_text/exit_window.screen" | rstrip) >/dev/null
}
discard() {
    case $1 in
    New)
        menu Новая
        expect_screen ../start_screen/start.screen
        ;;
    Read)
        menu Чтение
        name other.tnk
        expect_screen ../discarded_text/read.screen
        ;;
    Exit)
        menu Выход
        wait_for window_is || fail "the Exit window is not as drawn alone"
        keys Enter
        expect_exit 0
        ;;
    esac
}

