"""Start-up time of the editor: from the start to its first screen.

The editor runs on a pseudo-terminal played by this script, in a UTF-8
locale (nothing to ask), in the C locale on a terminal that answers the
question whether it takes UTF-8, and on one that never answers (the editor
then waits out its limit, which must stay well under half a second).
"""

import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time

CURSOR_REQUEST = b"\x1b[6n"
EXIT_KEYS = b"\t" + b"\x1b[C" * 7 + b"\r\r"  # the menu's last item, Exit, confirmed
CASES = (
    ("UTF-8 locale", "C.UTF-8", True),
    ("C locale, terminal answers", "C", True),
    ("C locale, terminal silent", "C", False),
)


def first_screen(ternok, lc_all, answers, work):
    """Seconds until the title is on the screen; then the editor is ended."""
    env = dict(os.environ, LC_ALL=lc_all, TERM="xterm-256color")
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(work)
        os.execve(ternok, [ternok], env)
    seen, elapsed = b"", None
    deadline = start + 10
    while elapsed is None and time.perf_counter() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        data = os.read(fd, 65536)
        seen += data
        if answers and CURSOR_REQUEST in data:
            os.write(fd, b"\x1b[1;2R")
        if b"Ternok" in seen:
            elapsed = time.perf_counter() - start
    os.write(fd, EXIT_KEYS)
    try:
        while os.read(fd, 65536):
            pass
    except OSError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    if elapsed is None:
        sys.exit(f"startup: no first screen for {lc_all}")
    return elapsed


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    ternok = os.path.abspath(os.path.join(build, "ternok"))
    print("\nStart-up to the first screen (best of 5)\n")
    print("| case | seconds |\n|---|---|")
    with tempfile.TemporaryDirectory() as work:
        for name, lc_all, answers in CASES:
            best = min(first_screen(ternok, lc_all, answers, work) for _ in range(5))
            print(f"| {name} | {best:.3f} |")


if __name__ == "__main__":
    main()
