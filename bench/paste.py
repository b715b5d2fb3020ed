"""Benchmark of a 1 MB paste into the editor.

The editor runs on a pseudo-terminal of 80 x 25 as in a terminal emulator
with bracketed paste. Each round writes the paste start marker, 1 MB of
text, the end marker and then one TAB key, and measures how long it takes
from the first byte of the paste until the screen shows the menu bar's hint
("TAB: редактирование"): the paste taken in whole, the text area drawn, and
the next key answered. A plain TAB on the idle editor is the baseline.

Shapes of the text: code (tab-indented rows; the grid fills after 108 rows
and the rest is dropped), one long line (the row fills, the rest dropped),
blank lines only, and Cyrillic text (refused character by character).
"""

import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

MB = 1024 * 1024
MENU_HINT = "TAB: редактирование".encode()
START, END = b"\x1b[200~", b"\x1b[201~"


def shapes():
    code = b"begin\n\tx := 1;\n\twhile x < 5 do\n\t\tx := x + 1 { K M }\n\tod;\nend\n"
    cyr = "\tпеременная := значение\n".encode()
    return [
        ("code", (code * (MB // len(code) + 1))[:MB]),
        ("one long line", b"x" * MB),
        ("blank lines", b"\n" * MB),
        ("Cyrillic", (cyr * (MB // len(cyr) + 1))[:MB]),
    ]


class Editor:
    """ternok on a pseudo-terminal, its output read as it comes."""

    def __init__(self, binary, work):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(work)
            os.environ["TERM"] = "xterm-256color"
            os.environ["LC_ALL"] = "C.UTF-8"
            os.execv(binary, [binary])
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.set_blocking(self.fd, False)
        self.out = b""
        self.until(b"Ternok", time.monotonic() + 10)

    def pump(self, pending, timeout):
        """Writes what it can of `pending`, reads what is there; the rest of pending."""
        w = [self.fd] if pending else []
        r, wr, _ = select.select([self.fd], w, [], timeout)
        if r:
            try:
                self.out += os.read(self.fd, 1 << 16)
            except BlockingIOError:
                pass
        if wr:
            try:
                pending = pending[os.write(self.fd, pending[:1 << 16]):]
            except BlockingIOError:
                pass
        return pending

    def until(self, text, deadline, pending=b""):
        start = len(self.out)
        while pending or text not in self.out[start:]:
            if time.monotonic() > deadline:
                raise SystemExit(f"bench: the editor did not answer within the limit")
            pending = self.pump(pending, 0.05)

    def send_and_wait(self, data, text, limit=60):
        mark = len(self.out)
        start = time.monotonic()
        pending = data
        while pending or text not in self.out[mark:]:
            if time.monotonic() - start > limit:
                raise SystemExit("bench: the editor did not answer within a minute")
            pending = self.pump(pending, 0.05)
        return time.monotonic() - start

    def close(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def round_trip(binary, work, payload):
    editor = Editor(binary, work)
    try:
        data = START + payload + END + b"\t" if payload is not None else b"\t"
        return editor.send_and_wait(data, MENU_HINT)
    finally:
        editor.close()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    binary = os.path.join(build, "ternok")
    if not os.access(binary, os.X_OK):
        sys.exit(f"bench: ternok is not built in {build}; run make build")
    rounds = 3
    print(f"A 1 MB paste, then TAB: until the menu answers (median of {rounds}):")
    with tempfile.TemporaryDirectory(prefix="tnkpaste.") as work:
        base = statistics.median(round_trip(binary, work, None) for _ in range(rounds))
        print(f"  {'a TAB alone':16} {base * 1000:8.1f} ms")
        for name, payload in shapes():
            t = statistics.median(round_trip(binary, work, payload) for _ in range(rounds))
            print(f"  {name:16} {t * 1000:8.1f} ms   {len(payload) / t / MB:6.1f} MB/s")


if __name__ == "__main__":
    main()
