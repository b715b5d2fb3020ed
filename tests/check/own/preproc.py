#!/usr/bin/env python3
# preproc.exe as a student writes it, from docs/PHASES.md alone. Given the
# name of a slip on its command line it makes that one, as students often do:
#   nest      a '{' inside a comment opens one more, closed by one more '}'
#   stray     a '}' outside a comment is blanked as well
#   cyrillic  the row lower-cased as CP866 text: Cyrillic capitals too
#   middle    the rows between a comment's first and last are left as they are
import sys

SLIP = sys.argv[1] if len(sys.argv) > 1 else ''


def fail(status, message):
    print()
    print(message)
    sys.exit(status)


try:
    with open('ProgText.tmp', 'rb') as f:
        data = f.read()
except OSError:
    fail(201, 'ProgText.tmp не читается')
rows = []
for record in data.split(b'\n'):
    if record.startswith(b'\r'):
        record = record[1:]
    if record.endswith(b'\r'):
        record = record[:-1]
    rows.append(bytearray(record))
if rows and not rows[-1]:
    rows.pop()
if len(rows) > 108 or any(len(r) > 78 for r in rows):
    fail(202, 'ProgText.tmp не помещается')

depth, opened = 0, None
for number, row in enumerate(rows, 1):
    if SLIP == 'middle' and depth and ord('}') not in row:
        continue
    for i, c in enumerate(row):
        if depth:
            if c == ord('{') and SLIP == 'nest':
                depth += 1
            if c == ord('}'):
                depth -= 1
            row[i] = 32
        elif c == ord('{'):
            depth, opened = 1, (number, i + 1)
            row[i] = 32
        elif c == ord('}') and SLIP == 'stray':
            row[i] = 32
        elif ord('A') <= c <= ord('Z'):
            row[i] = c + 32
    if SLIP == 'cyrillic':
        rows[number - 1] = bytearray(row.decode('cp866').lower().encode('cp866'))
if depth:
    fail(242, 'Строка %d, столбец %d: комментарий { не закрыт' % opened)
try:
    with open('Phase01.tmp', 'wb') as f:
        f.write(b''.join(bytes(r).rstrip(b' ') + b'\n' for r in rows))
except OSError:
    fail(203, 'Phase01.tmp не записывается')
