#!/usr/bin/env python3
# compiler.exe as a student writes it: the reference compiler (the first
# argument, then the editor's arguments) judges the text, and when it accepts
# it the program is made anew here, as a Python script, from Phase02.tmp.
# Given the name of a slip before the reference it makes that one, as
# students often do:
#   floor    a division rounds down, not towards zero
#   rassoc   - and / group to the right: a - b - c is a - (b - c)
#   unary    a unary minus takes the rest of the sum: -a + b is -(a + b)
#   bigint   the values are not kept to 64 bits
#   mindiv   -9223372036854775808 / -1 stops the program with SIGFPE
#   names    a variable is known by its first 8 letters
#   divrow   a division by zero names the row of its statement
import subprocess
import sys

SLIP = ''
if len(sys.argv) > 1 and not sys.argv[1].startswith('/'):
    SLIP = sys.argv.pop(1)
status = subprocess.run(sys.argv[1:]).returncode
if status != 0:
    sys.exit(status)

with open('Phase02.tmp', encoding='latin-1') as f:
    lines = f.read().split('\n')
count = int(lines[1].split()[1])
tokens = []
for line in lines[3 + count:-1]:
    parts = line.split(' ')
    text = parts[3] if len(parts) > 3 else parts[2]
    tokens.append((text if parts[2] in ('name', 'number') else parts[2], parts[2], int(parts[0])))
tokens.append(('', 'end of text', 0))


class Parser:
    def __init__(self):
        self.at = 0
        self.names = set()
        self.code = []

    def peek(self):
        return tokens[self.at][0]

    def take(self):
        self.at += 1
        return tokens[self.at - 1]

    def name(self, text):
        key = 'v_' + (text[:8] if SLIP == 'names' else text)
        self.names.add(key)
        return key

    def primary(self):
        text, kind, row = self.take()
        if text == '-':
            return 'neg(%s)' % (self.sum() if SLIP == 'unary' else self.primary())
        if text == '(':
            e = self.sum()
            self.take()
            return e
        return str(int(text)) if kind == 'number' else self.name(text)

    def binary(self, op, a, b, row):
        if op == '/':
            return 'div(%s, %s, %d)' % (a, b, self.row if SLIP == 'divrow' else row)
        return 'w(%s %s %s)' % (a, op, b)

    def chain(self, ops, operand):
        e = operand()
        while self.peek() in ops:
            op, _, row = self.take()
            if SLIP == 'rassoc' and op in '-/':
                return self.binary(op, e, self.chain(ops, operand), row)
            e = self.binary(op, e, operand(), row)
        return e

    def product(self):
        return self.chain('*/', self.primary)

    def sum(self):
        return self.chain('+-', self.product)

    def cond(self):
        a = self.sum()
        rel = {'=': '==', '<>': '!='}.get(self.peek(), self.peek())
        self.take()
        return '%s %s %s' % (a, rel, self.sum())

    def block(self, depth, closers):
        start = len(self.code)
        while self.peek() not in closers:
            if self.peek() == ';':
                self.take()
                continue
            self.statement(depth)
        if len(self.code) == start:
            self.code.append('    ' * depth + 'pass')

    def statement(self, depth):
        pad = '    ' * depth
        text, _, self.row = self.take()
        if text == 'output':
            self.code.append(pad + 'print(%s)' % self.primary())
        elif text in ('while', 'if'):
            self.code.append(pad + '%s %s:' % (text, self.cond()))
            self.take()  # do, then
            self.block(depth + 1, ('od', 'else', 'fi'))
            if self.peek() == 'else':
                self.take()
                self.code.append(pad + 'else:')
                self.block(depth + 1, ('fi',))
            self.take()  # od, fi
        else:
            self.take()  # :=
            self.code.append(pad + '%s = %s' % (self.name(text), self.sum()))


parser = Parser()
parser.take()  # begin
parser.block(0, ('end',))

PROGRAM = r'''#!/usr/bin/env python3
import os, signal, sys
SLIP = %r
def w(x):
    if SLIP == 'bigint':
        return x
    x %%= 2**64
    return x - 2**64 if x >= 2**63 else x
def neg(x):
    return w(-x)
def div(a, b, row):
    if b == 0:
        sys.stdout.flush()
        sys.stderr.write('Деление на ноль (строка %%d)\n' %% row)
        sys.exit(1)
    if SLIP == 'mindiv' and a == -2**63 and b == -1:
        sys.stdout.flush()
        os.kill(os.getpid(), signal.SIGFPE)
    if SLIP == 'floor':
        return w(a // b)
    q = abs(a) // abs(b)
    return w(q if (a < 0) == (b < 0) else -q)
'''
with open('FileName.tmp', encoding='latin-1') as f:
    exe = f.read()
with open(exe, 'w') as f:
    f.write(PROGRAM % SLIP)
    f.write(''.join('%s = 0\n' % n for n in sorted(parser.names)))
    f.write(''.join(line + '\n' for line in parser.code))
