"""Compares two screens captured with `tmux capture-pane -e -p` cell by cell.

    screen_cells.py FIRST SECOND

Each cell is its character, colours and attributes, read from the colour
changes tmux writes (which carry over from one line to the next). A blank
shows only its background, so its foreground and boldness are not compared.
Prints the first differing cells and exits 1 when any differ."""

import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b[()][0-9A-Za-z]|\x1b")
DEFAULT = ("d", "d", frozenset())


def apply_sgr(params, fg, bg, attrs):
    ps = params.split(";") if params else ["0"]
    i = 0
    while i < len(ps):
        p = int(ps[i] or 0)
        if p == 0:
            fg, bg, attrs = "d", "d", frozenset()
        elif p in (1, 2, 4, 5, 7, 8):
            attrs = attrs | {p}
        elif p == 22:
            attrs = attrs - {1, 2}
        elif p in (24, 25, 27, 28):
            attrs = attrs - {p - 20}
        elif 30 <= p <= 37 or 90 <= p <= 97:
            fg = p
        elif p == 39:
            fg = "d"
        elif 40 <= p <= 47 or 100 <= p <= 107:
            bg = p
        elif p == 49:
            bg = "d"
        elif p in (38, 48):  # 38;5;n or 38;2;r;g;b
            n = 3 if i + 1 < len(ps) and ps[i + 1] == "5" else 5
            value = ":".join(ps[i:i + n])
            i += n - 1
            fg, bg = (value, bg) if p == 38 else (fg, value)
        i += 1
    return fg, bg, attrs


def cells(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    fg, bg, attrs = DEFAULT
    screen = []
    for line in lines:
        row, i = [], 0
        while i < len(line):
            m = SGR.match(line, i)
            if m:
                fg, bg, attrs = apply_sgr(m.group(1), fg, bg, attrs)
                i = m.end()
                continue
            m = OTHER_ESCAPE.match(line, i)
            if m:
                i = m.end()
                continue
            ch = line[i]
            if ch == " " and 7 not in attrs:
                row.append((ch, "-", bg, tuple(sorted(attrs - {1}))))
            else:
                row.append((ch, fg, bg, tuple(sorted(attrs))))
            i += 1
        screen.append(row)
    return screen


def main():
    first, second = cells(sys.argv[1]), cells(sys.argv[2])
    blank = (" ", "-", "d", ())
    differing = 0
    for y in range(max(len(first), len(second))):
        a = first[y] if y < len(first) else []
        b = second[y] if y < len(second) else []
        for x in range(max(len(a), len(b))):
            ca = a[x] if x < len(a) else blank
            cb = b[x] if x < len(b) else blank
            if ca != cb:
                differing += 1
                if differing <= 5:
                    print(f"row {y + 1} column {x + 1}: {ca} against {cb}")
    if differing:
        print(f"{differing} cells differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
