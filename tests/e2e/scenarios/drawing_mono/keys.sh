# The key script of the drawing scenarios, checked at each step: typing,
# Enter and Backspace at the ends and in the middle of rows, 40 rows typed
# at once, scrolling, the menu and a window.
for i in $(seq 60); do
    printf '%-78s\n\r' "row $i $(printf 'abc %.0s' $(seq $((i % 9 + 1))))"
done >"$WORK/text.tnk"

drawing_session() {
    start
    text "begin x"
    keys Enter
    text "  y"
    keys BSpace
    # Enter scrolled the lines below; what comes next moves in and out of
    # the region the terminal scrolled.
    highlight_in e2e "Чтение" "Chtenie"
    expect_redrawn_alike
    keys Enter
    settle
    keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
    text "text.tnk"
    keys Enter
    expect_contains "text.tnk"
    expect_redrawn_alike
    for _ in $(seq 22); do keys Down; done
    expect_redrawn_alike
    for _ in $(seq 24); do keys Up; done
    expect_redrawn_alike
    # 40 rows typed at once, as a paste arrives where the terminal does not
    # mark it: the keys are taken together and drawn as one frame.
    text "$(for i in $(seq 40); do printf 'burst %02d abcdefghij %s\r' "$i" "$(seq -s ' ' $((i % 7)))"; done)"
    expect_text 17 "burst 40 abcdefghij 1 2 3 4 5"
    expect_redrawn_alike
    # Edits in the middle of rows: the cells after the cursor move.
    keys Down Right Right Right Right Right Right
    text "mid"
    keys BSpace BSpace Enter Up Right Right Right BSpace BSpace Down BSpace
    expect_redrawn_alike
    keys Down Down Down End Enter
    text "zz"
    keys Up BSpace Enter Down BSpace BSpace
    expect_redrawn_alike
    keys Tab Right
    expect_redrawn_alike
    keys Enter
    expect_redrawn_alike
    keys Escape
}
