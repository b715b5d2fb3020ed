# The key script of the drawing scenarios, checked at each step.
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
    keys Tab
    expect_redrawn_alike
    keys Right Right Enter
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
