#!/usr/bin/env python3
"""Runs a program on a terminal of another character set inside a UTF-8 one.

    charset_pty.py [--silent] ENCODING -- PROGRAM [ARG...]

The program gets a pseudo-terminal of the same size whose output is read as
ENCODING (koi8_r, cp1251, latin-1, ...) and shown here in UTF-8; keys typed
here reach it in ENCODING. --silent makes the terminal one that never
answers a cursor position request: the requests are dropped on the way.
Exits with the program's status.
"""
import codecs
import fcntl
import os
import pty
import select
import signal
import sys
import termios
import tty

CURSOR_REQUEST = b"\x1b[6n"


def window_size():
    try:
        return fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    except OSError:
        return None


def set_size(fd, size):
    if size:
        fcntl.ioctl(fd, termios.TIOCSWINSZ, size)


def write_all(fd, data):
    while data:
        data = data[os.write(fd, data):]


def without_requests(data):
    """The data without cursor requests, and a tail that may begin one."""
    data = data.replace(CURSOR_REQUEST, b"")
    for k in range(len(CURSOR_REQUEST) - 1, 0, -1):
        if data.endswith(CURSOR_REQUEST[:k]):
            return data[:-k], data[-k:]
    return data, b""


def main():
    args = sys.argv[1:]
    silent = args[:1] == ["--silent"]
    if silent:
        args = args[1:]
    if len(args) < 3 or args[1] != "--":
        sys.exit(__doc__)
    encoding, program = args[0], args[2:]
    size = window_size()
    pid, master = pty.fork()
    if pid == 0:
        set_size(0, size)  # before the program first looks
        os.execvp(program[0], program)
    signal.signal(signal.SIGWINCH, lambda *_: set_size(master, window_size()))
    from_program = codecs.getincrementaldecoder(encoding)(errors="replace")
    to_program = codecs.getincrementaldecoder("utf-8")(errors="replace")
    saved = termios.tcgetattr(0) if os.isatty(0) else None
    if saved:
        tty.setraw(0, termios.TCSANOW)  # keys typed already stay
    held = b""  # the start of a request split across reads
    try:
        while True:
            try:
                ready, _, _ = select.select([0, master], [], [])
            except InterruptedError:
                continue
            if master in ready:
                try:
                    data = os.read(master, 4096)
                except OSError:
                    break
                if not data:
                    break
                if silent:
                    data, held = without_requests(held + data)
                write_all(1, from_program.decode(data).encode("utf-8"))
            if 0 in ready:
                data = os.read(0, 4096)
                if not data:
                    break
                text = to_program.decode(data)
                write_all(master, text.encode(encoding, errors="replace"))
    finally:
        if saved:
            termios.tcsetattr(0, termios.TCSADRAIN, saved)
    os.close(master)  # a program still running is hung up
    _, status = os.waitpid(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    sys.exit(code if code >= 0 else 128 - code)


if __name__ == "__main__":
    main()
