#!/usr/bin/env python3
# scaner.exe as a student writes it, from docs/PHASES.md alone. Given the
# name of a slip on its command line it makes that one, as students often do:
#   prefix      a keyword is found at the start of a longer name: dox is do, x
#   apart       an operator of two signs is taken with blanks between: < >
#   digits      a number of more than 19 digits is too large, leading zeros too
#   wrap        a number's value is worked out modulo 2^64 before it is compared
#   underscore  a name is letters and digits only
import sys

SLIP = sys.argv[1] if len(sys.argv) > 1 else ''
KEYWORDS = 'begin end output while do od if then else fi'.split()
OPERATORS = [':=', '<>', '<=', '>=', ':', ';', '(', ')', '+', '-', '*', '/', '=', '<', '>']
LIMIT = 2**63 - 1


def fail(status, row, col, message):
    print()
    print('Строка %d, столбец %d: %s' % (row, col, message))
    sys.exit(status)


def name_char(c):
    return c.isalnum() or (c == '_' and SLIP != 'underscore')


def too_large(digits):
    if SLIP == 'digits':
        return len(digits) > 19 or int(digits) > LIMIT
    value = int(digits)
    return (value % 2**64 if SLIP == 'wrap' else value) > LIMIT


def operator(line, i):
    for op in OPERATORS:
        if line.startswith(op, i):
            return op, len(op)
        rest = line[i + 1:].lstrip(' ')
        if SLIP == 'apart' and len(op) == 2 and line[i] == op[0] and rest.startswith(op[1]):
            return op, len(line) - i - len(rest) + 1
    return None, 0


def scan(lines):
    tokens = []
    for row, line in enumerate(lines, 1):
        i = 0
        while i < len(line):
            c, col = line[i], i + 1
            if c == ' ':
                i += 1
                continue
            if c.isascii() and c.isalpha():
                j = i
                while j < len(line) and line[j].isascii() and name_char(line[j]):
                    j += 1
                word = line[i:j]
                if SLIP == 'prefix':
                    for k in KEYWORDS:
                        if word.startswith(k):
                            word, j = k, i + len(k)
                            break
                tokens.append((row, col, word, '') if word in KEYWORDS else (row, col, 'name', word))
            elif '0' <= c <= '9':
                j = i
                while j < len(line) and '0' <= line[j] <= '9':
                    j += 1
                if too_large(line[i:j]):
                    fail(241, row, col, 'число больше 9223372036854775807')
                tokens.append((row, col, 'number', line[i:j]))
            else:
                op, width = operator(line, i)
                if not op:
                    fail(240, row, col, 'неизвестный символ')
                tokens.append((row, col, op, ''))
                j = i + width
            if len(tokens) > 500:
                fail(145, row, col, 'лексем больше 500')
            i = j
    return tokens


try:
    with open('Phase01.tmp', 'rb') as f:
        data = f.read().decode('latin-1')
except OSError:
    print('\nPhase01.tmp не читается')
    sys.exit(201)
lines = data.split('\n')[:-1] if data else []
if len(lines) > 108 or any(len(line) > 78 for line in lines):
    print('\nPhase01.tmp не помещается')
    sys.exit(202)
tokens = scan(lines)
out = ['ternok tokens', 'lines %d' % len(lines)] + ['|' + line for line in lines]
out.append('tokens %d' % len(tokens))
out += [' '.join(str(part) for part in t if part != '') for t in tokens]
try:
    with open('Phase02.tmp', 'wb') as f:
        f.write(''.join(line + '\n' for line in out).encode('latin-1'))
except OSError:
    print('\nPhase02.tmp не записывается')
    sys.exit(203)
