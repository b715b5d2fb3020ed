"""Terminal output of the editor, key by key, against nano and vim.

Each program runs in a pseudo-terminal of 80 x 25 (TERM=xterm-256color, the
size set before it starts) and gets the same key script over a text of 100
rows: the menu opened and closed (ternok only), Right along the first row to
the end of its text, typing and Backspace there, Enter and the Backspaces
that join the rows again, Left to the middle of the row, typing, Backspace,
Enter and the Backspace that joins the row again there, Left back to the
start, then 60 Downs from the top and 60 Ups back, which scroll the view
once the cursor stands on its edge. The script runs on two texts: rows of
program text, and rows alike but for their numbers ("row NN abc..."), on
which scrolling and drawing the changed cells cost nearly the same.
ternok reads the text through its menu;
nano (no settings files) and vim (no settings, but a Backspace that joins
rows) are started with the same text as a file. vim types in its insert
mode: the keys that enter and leave it are not measured.

After every key the benchmark waits until the program is idle (no output,
no CPU time and not runnable for a while), so each key is charged only with
its own response: the bytes the program wrote and the CPU time it used (the
scheduler's count of the process, in nanoseconds; where the system has no
such count, clock ticks, which are too coarse for single keys).

Then a burst: 40 rows of typing sent in one write to each program without
a file, as a paste arrives where the terminal does not mark it, with the
bytes, the CPU time and the time to the last byte it answers with (median
of several, the programs in turn); the time to the first full screen (each
program without a file, the programs in turn, median of 30); and a
program's output shown through Run: 100 MB without line ends, ternok's time
against the same program on a bare pseudo-terminal, with ternok's peak
memory. With --child-only after the build folder, only that last part runs
(and only its goals are judged).

Ratios are ternok's figure over the other's: below 1 means ternok is leaner.
The goals are printed after the tables, each marked met or not; a goal that
is not met does not make the benchmark fail.
"""

import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

COLS, ROWS = 80, 25
QUIET = 0.012         # seconds of silence, without CPU time, that end a response
KEY_TIMEOUT = 2.0     # a response that never settles is cut here
ROUNDS = 3            # the key script runs this many times in one session
TEXT_ROWS = 100
DOWNS = 60            # Down presses from the top, then as many Up presses
CHILD_BYTES = 100_000_000
# The processor the editors share while they take keys: the last one this
# process may use.
KEYS_CPU = max(os.sched_getaffinity(0))

ENV = {
    "TERM": "xterm-256color",
    "LC_ALL": "C.UTF-8",
    "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
}


# ---- A program on a pseudo-terminal ----

class Pty:
    """A program started on a new pseudo-terminal of COLS x ROWS, whose output
    the benchmark reads as a terminal would; bound to processor `cpu` if
    one is given."""

    def __init__(self, argv, cwd, env, cpu=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self.started = time.perf_counter()
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.closerange(3, 1024)
                os.chdir(cwd)
                if cpu is not None:
                    os.sched_setaffinity(0, {cpu})
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.app_cursor = False  # DECCKM: arrows as SS3 rather than CSI
        self.tail = b""
        self.last_byte = None

    def read_some(self, timeout):
        """Bytes the program wrote within `timeout` seconds, b"" for none,
        None once the terminal is closed."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return b""
        try:
            data = os.read(self.master, 1 << 16)
        except OSError:
            return None
        if not data:
            return None
        self.last_byte = time.perf_counter()
        self.track_modes(data)
        return data

    def track_modes(self, data):
        # The cursor keys mode decides what an arrow sends; the last switch wins.
        seen = self.tail + data
        on, off = seen.rfind(b"\x1b[?1h"), seen.rfind(b"\x1b[?1l")
        if on != off:
            self.app_cursor = on > off
        self.tail = seen[-8:]

    def cpu_ns(self):
        return cpu_ns(self.pid)

    def settle(self, cpu_before, timeout=KEY_TIMEOUT, quiet=QUIET):
        """Reads until the program is idle: it has run since `cpu_before`, and
        for `quiet` seconds it wrote nothing and used no CPU. The bytes read."""
        out = bytearray()
        deadline = time.perf_counter() + timeout
        last_cpu = cpu_before
        while time.perf_counter() < deadline:
            data = self.read_some(quiet)
            if data is None:
                break
            if data:
                out += data
                last_cpu = self.cpu_ns()
                continue
            now = self.cpu_ns()
            if now == last_cpu and now != cpu_before and not self.running():
                break
            last_cpu = now
        return bytes(out)

    def running(self):
        """Whether the process is on a processor or waiting for one: a program
        kept off the processor by others is not idle, although it uses no time."""
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "R"
        except OSError:
            return False

    def key(self, data):
        """Sends one key and returns (bytes of its response, CPU ns)."""
        before = self.cpu_ns()
        os.write(self.master, data)
        out = self.settle(before)
        return out, self.cpu_ns() - before

    def arrow(self, letter):
        return (b"\x1bO" if self.app_cursor else b"\x1b[") + letter

    def ended(self):
        return os.waitpid(self.pid, os.WNOHANG)[0] != 0

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:  # reaped by ended()
            pass
        os.close(self.master)


def cpu_ns(pid):
    """CPU time of a process, user and system, in nanoseconds."""
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1_000_000_000 // os.sysconf("SC_CLK_TCK")


# ---- The text and the editors ----

def text_rows():
    """100 rows of ASCII program text, 52 to 71 characters, none indented, so
    that Enter starts every new row at column 0 in all three editors."""
    rows = []
    for i in range(TEXT_ROWS):
        v = f"s{i % 7}"
        row = f"{v} := {v} + {i} * x - y; {{ row {i:03d} of the text, to see it scroll }}"
        rows.append((row + " " + "=" * 40)[:52 + (i * 7) % 20])
    return rows


def similar_rows():
    """100 rows alike but for their numbers: scrolling the view moves lines
    that differ from their neighbours in two cells."""
    return [f"row {i:02d} abcdefghijklmnopqrstuvwxyz" for i in range(TEXT_ROWS)]


TEXTS = [("program text", text_rows, ROUNDS), ("rows alike", similar_rows, 2)]


def write_texts(work, rows):
    # ternok reads its own records (78 cells, LF, CR); the others a plain file.
    with open(os.path.join(work, "text.tnk"), "wb") as f:
        for row in rows:
            f.write(row.ljust(78).encode("ascii") + b"\n\r")
    with open(os.path.join(work, "text.txt"), "w") as f:
        f.write("".join(row + "\n" for row in rows))


class Editor:
    """How one program is started and how the key script is said to it.
    `rows` is the height of its text view: the Down that would leave it
    scrolls."""

    def __init__(self, name, argv, rows, modal=False):
        self.name, self.argv, self.rows, self.modal = name, argv, rows, modal


def editors(ternok):
    found = [Editor("ternok", [ternok], 18)]
    if shutil.which("nano"):
        found.append(Editor("nano", ["nano", "--ignorercfiles", "text.txt"], 21))
    if shutil.which("vim"):
        # No settings but a Backspace that joins rows, and a short wait for
        # the rest of an escape sequence so that Esc is taken at once.
        found.append(Editor("vim", ["vim", "-u", "NONE", "-i", "NONE", "-n", "-N",
                                    "--cmd", "set backspace=indent,eol,start ttimeout ttimeoutlen=20",
                                    "text.txt"], 24, modal=True))
    return found


def open_text(ed, p, second_row):
    """Brings the text on the screen: ternok reads it through the menu (TAB,
    Read, the name in place of the current one, Enter); the others were
    started with it."""
    shown = setup(p)
    if ed.name == "ternok":
        setup(p, b"\t", p.arrow(b"C"), p.arrow(b"C"), b"\r")
        setup(p, *[b"\x7f"] * len("Zero.tnk"))
        shown = setup(p, *[bytes([c]) for c in b"text.tnk"], b"\r")
    # The second row: the first may be drawn in part, over cells that already
    # hold some of its characters.
    if second_row.encode("ascii") not in shown:
        sys.exit(f"bench: {ed.name} does not show the text")


def setup(p, *keys):
    """Keys that are not measured; each is given time to be taken whole.
    Without keys, waits for the first screen. The output of the last."""
    if not keys:
        return p.settle(0, timeout=5, quiet=0.2)
    for k in keys:
        before = p.cpu_ns()
        os.write(p.master, k)
        out = p.settle(before, timeout=5, quiet=0.1)
    return out


# ---- The key script ----

TYPED = b"abcdefghijkl"
ENTERS = 6
MID = 20              # how far from the end of its text the middle of the row is
MENUS = 3             # menu visits per round
KINDS = ["Right", "Left", "Up", "Down", "typing at row end", "Backspace at row end",
         "Enter at row end", "Backspace joining rows", "typing in mid-row",
         "Backspace in mid-row", "Enter in mid-row", "Backspace joining in mid-row",
         "scroll down", "scroll up", "menu open", "menu close"]
ARROWS = {"Right": b"C", "Left": b"D", "Up": b"A", "Down": b"B"}


def script(ed, first_row):
    """One round, as segments of (kind, key): every editor has the same
    segments, which do the same to the text. Kind None marks the keys that
    only bring a modal editor into the mode the next keys need. The round
    starts and ends at the top left of the text, which it leaves as it was.
    An arrow's key is its name; the terminal's mode decides its bytes."""
    # A modal editor's cursor stands on the row's last character, not past
    # it, and goes one left as it leaves its insert mode.
    modal = 1 if ed.modal else 0
    along = len(first_row) - modal
    segments = [
        [("menu open", b"\t"), ("menu close", b"\t")] * MENUS if ed.name == "ternok" else [],
        [("Right", "Right")] * along,
        [(None, b"A")] if ed.modal else [],
        [("typing at row end", bytes([c])) for c in TYPED],
        [("Backspace at row end", b"\x7f")] * len(TYPED),
        [("Enter at row end", b"\r")] * ENTERS,
        [("Backspace joining rows", b"\x7f")] * ENTERS,
        [(None, b"\x1b")] if ed.modal else [],
        [("Left", "Left")] * (MID - modal),
        [(None, b"i")] if ed.modal else [],
        [("typing in mid-row", bytes([c])) for c in TYPED],
        [("Backspace in mid-row", b"\x7f")] * len(TYPED),
        [("Enter in mid-row", b"\r"), ("Backspace joining in mid-row", b"\x7f")] * ENTERS,
        [(None, b"\x1b")] if ed.modal else [],
        [("Left", "Left")] * (along - MID),
    ]
    for vertical, scroll in (("Down", "scroll down"), ("Up", "scroll up")):
        segments.append([(vertical if i < ed.rows - 1 else scroll, vertical)
                         for i in range(DOWNS)])
    return segments


def run_keys(eds, work, rows, rounds):
    """Bytes and CPU nanoseconds of every measured key, by editor and kind.
    The editors run side by side on one processor and take the keys of a
    segment in turn, key by key, so that a busier moment of the machine
    falls on all of them alike."""
    got = {ed.name: {kind: ([], []) for kind in KINDS} for ed in eds}
    sessions = []
    try:
        for ed in eds:
            sessions.append(Pty(ed.argv, work, dict(ENV, HOME=work), cpu=KEYS_CPU))
            open_text(ed, sessions[-1], rows[1][:40])
        for _ in range(rounds):
            scripts = [script(ed, rows[0]) for ed in eds]
            for segments in zip(*scripts):
                for i in range(max(len(seg) for seg in segments)):
                    for ed, p, seg in zip(eds, sessions, segments):
                        if i < len(seg):
                            press(p, *seg[i], got[ed.name])
        for ed, p in zip(eds, sessions):
            if p.ended():
                sys.exit(f"bench: {ed.name} ended during the key script")
    finally:
        for p in sessions:
            p.close()
    return got


def press(p, kind, key, got):
    data = p.arrow(ARROWS[key]) if isinstance(key, str) else key
    if kind is None:
        setup(p, data)
        return
    out, cpu = p.key(data)
    got[kind][0].append(len(out))
    got[kind][1].append(cpu)


# ---- First paint ----

FIRST_PAINTS = 30


def first_paints(eds, work):
    """Median time from the start to the last byte of the first screen of each
    program without a file, the programs started in turn so that a busier
    moment of the machine falls on all of them alike."""
    times = {ed.name: [] for ed in eds}
    for _ in range(FIRST_PAINTS):
        for ed in eds:
            argv = ed.argv[:-1] if ed.name != "ternok" else ed.argv  # no file
            p = Pty(argv, work, dict(ENV, HOME=work))
            try:
                p.settle(0, timeout=5, quiet=0.15)
                times[ed.name].append(p.last_byte - p.started)
            finally:
                p.close()
    return {name: statistics.median(t) for name, t in times.items()}


# ---- A burst of keys ----

BURSTS = 7
BURST_ROWS = 40


def bursts(eds, work):
    """40 rows of typing in one write to each program without a file (vim in
    its insert mode): the bytes, CPU ns and seconds to the last byte of its
    answer, each the median of BURSTS, the programs in turn."""
    keys = b"".join(row.encode("ascii") + b"\r" for row in text_rows()[:BURST_ROWS])
    got = {ed.name: ([], [], []) for ed in eds}
    for _ in range(BURSTS):
        for ed in eds:
            argv = ed.argv[:-1] if ed.name != "ternok" else ed.argv
            p = Pty(argv, work, dict(ENV, HOME=work), cpu=KEYS_CPU)
            try:
                setup(p)
                if ed.modal:
                    setup(p, b"i")
                before, start = p.cpu_ns(), time.perf_counter()
                os.write(p.master, keys)
                out = p.settle(before, timeout=10, quiet=0.1)
                for figures, x in zip(got[ed.name], (len(out), p.cpu_ns() - before,
                                                     p.last_byte - start)):
                    figures.append(x)
            finally:
                p.close()
    return {name: tuple(statistics.median(f) for f in figs) for name, figs in got.items()}


# ---- Child output through Run ----

CHILD_RUNS = 3
END_MARK = "завершила".encode("utf-8")  # in "Программа завершила свою работу."

WRITER = """#!{python}
import os
line = bytes(range(33, 127))
chunk = (line * (65536 // len(line) + 1))[:65536]
left = {size}
while left > 0:
    left -= os.write(1, chunk[:min(left, len(chunk))])
"""

# Tools that translate nothing: Compile only has to name the program.
FAKE_TOOL = "#!/bin/sh\nexit 0\n"


def make_child_dir(work):
    child = os.path.join(work, "child")
    os.mkdir(child)
    for name, body in [("preproc.exe", FAKE_TOOL), ("scaner.exe", FAKE_TOOL),
                       ("compiler.exe", FAKE_TOOL),
                       ("Zero.com", WRITER.format(python=sys.executable, size=CHILD_BYTES))]:
        path = os.path.join(child, name)
        with open(path, "w") as f:
            f.write(body)
        os.chmod(path, 0o755)
    return child


def bare_pty_time(child):
    """The time of the writer on a pseudo-terminal that is only read."""
    p = Pty([os.path.join(child, "Zero.com")], child, ENV)
    while p.read_some(1.0) is not None:
        pass
    elapsed = time.perf_counter() - p.started
    p.close()
    return elapsed


def vm_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def ternok_run(ternok, child):
    """ternok's best run: the time from the Enter on Run to the closing line,
    its CPU time and the bytes it wrote to its terminal meanwhile; its peak
    memory before the first Run and after the last, in KiB; and the best time
    on a bare pseudo-terminal, taken before each Run so that both see the
    machine alike."""
    p = Pty([ternok], child, dict(ENV, HOME=child))
    try:
        setup(p)
        done = setup(p, b"\t", *[p.arrow(b"C")] * 4, b"\r")  # Compile
        if "успешно".encode("utf-8") not in done:
            sys.exit("bench: Compile with tools that do nothing did not succeed")
        setup(p, b"\r", b"\t", p.arrow(b"C"))  # its key wait; Run highlighted
        best = {"peak before": vm_kib(p.pid, "VmHWM")}
        for _ in range(CHILD_RUNS):
            bare = bare_pty_time(child)
            best["bare"] = min(best.get("bare", bare), bare)
            seen, written = b"", 0
            cpu = p.cpu_ns()
            start = time.perf_counter()
            os.write(p.master, b"\r")
            while END_MARK not in seen:
                data = p.read_some(30.0)
                if not data:
                    sys.exit("bench: ternok did not finish the program's output")
                seen = seen[-len(END_MARK):] + data
                written += len(data)
            elapsed = time.perf_counter() - start
            if "time" not in best or elapsed < best["time"]:
                best.update(time=elapsed, cpu=p.cpu_ns() - cpu, written=written)
            setup(p)
            setup(p, b"\r", b"\t")  # the closing key wait; the menu is still on Run
        best["peak after"] = vm_kib(p.pid, "VmHWM")
        return best
    finally:
        p.close()


# ---- Report ----

def mean(xs):
    return sum(xs) / len(xs) if xs else None


def median(xs):
    return statistics.median(xs) if xs else None


def cell(x, fmt):
    return f"{x:{fmt}}" if x is not None else f"{'-':>{len(format(1.0, fmt))}}"


def table(title, names, figures):
    """One row per key kind: each editor's figure, then ternok's over the others'."""
    others = names[1:]
    print(title)
    head = f"  {'key':28}" + "".join(f"{n:>9}" for n in names)
    print(head + "".join(f"{'/' + n:>9}" for n in others))
    for kind in KINDS:
        line = f"  {kind:28}" + "".join(cell(figures[n][kind], "9.1f") for n in names)
        ours = figures["ternok"][kind]
        for n in others:
            theirs = figures[n][kind]
            line += cell(ours / theirs if ours is not None and theirs else None, "9.2f")
        print(line)
    print()


def goal(met, text):
    mark = "met    " if met else "NOT MET" if met is not None else "n/a    "
    print(f"  [{mark}] {text}")


def report_goals(keys, run):
    print("Goals:")
    if keys:
        for text, (byte_fig, cpu_fig) in keys["texts"].items():
            report_key_goals(text, byte_fig, cpu_fig)
        report_start_goals(keys["bursts"], keys["paints"])
    report_child_goals(run)


def report_key_goals(text, byte_fig, cpu_fig):
    t = byte_fig["ternok"]
    nano_b, nano_c = byte_fig.get("nano"), cpu_fig.get("nano")
    print(f" {text}:")
    moves = {k: t[k] for k in ("Right", "Left", "Up", "Down")}
    goal(max(moves.values()) <= 40,
         "a cursor move (no scroll) <= 40 bytes: " + ", ".join(f"{k} {v:.1f}" for k, v in moves.items()))
    ends = {k: t[k] for k in ("typing at row end", "Backspace at row end")}
    goal(max(ends.values()) <= 45,
         "typing or Backspace at row end <= 45 bytes: " + ", ".join(f"{v:.1f}" for v in ends.values()))
    for kind, most in (("scroll down", 1.0), ("scroll up", 1.0), ("Up", 1.0), ("Down", 1.0),
                       ("Backspace in mid-row", 1.1), ("Enter in mid-row", 1.1)):
        theirs = nano_b[kind] if nano_b else None
        goal(t[kind] <= most * theirs if theirs else None,
             f"{kind}: {t[kind]:.1f} bytes <= {'' if most == 1 else f'{most} x '}nano's {cell(theirs, '.1f')}")
    for kind in ("menu open", "menu close"):
        goal(t[kind] <= 400, f"{kind}: {t[kind]:.1f} bytes <= 400")
    for kind in ("scroll down", "scroll up", "typing at row end"):
        ours, theirs = cpu_fig["ternok"][kind], nano_c[kind] if nano_c else None
        goal(ours <= theirs if theirs else None,
             f"CPU per key, {kind}: {ours:.1f} us <= nano's {cell(theirs, '.1f')}")


def report_start_goals(burst, paints):
    print(" a burst and the first screen:")
    ours, nano = burst["ternok"], burst.get("nano")
    for i, what in ((0, "bytes"), (1, "CPU")):
        goal(ours[i] <= 1.2 * nano[i] if nano else None,
             f"a {BURST_ROWS}-row burst, {what}: {ours[i] / nano[i] if nano else 0:.2f} x nano's <= 1.2")
    ours = paints["ternok"]
    for other in ("nano", "vim"):
        theirs = paints.get(other)
        goal(ours <= theirs if theirs else None,
             f"first paint {ours * 1000:.2f} ms <= {other}'s {cell(theirs and theirs * 1000, '.2f')}")


def report_child_goals(run):
    bare, ours = run["bare"], run["time"]
    goal(ours <= 1.5 * bare,
         f"child output {ours:.2f} s <= 1.5 x bare pty {bare:.2f} s (ratio {ours / bare:.2f})")
    before, after = run["peak before"], run["peak after"]
    goal(after - before <= MEMORY_GROWTH_KIB,
         f"memory bounded: peak {after / 1024:.1f} MiB after Run, {before / 1024:.1f} MiB before"
         f" (growth <= {MEMORY_GROWTH_KIB // 1024} MiB for {CHILD_BYTES // 1_000_000} MB of output)")


# What "bounded" allows: a screen's worth of buffers, nothing like the output.
MEMORY_GROWTH_KIB = 8 * 1024


def main():
    args = [a for a in sys.argv[1:] if a != "--child-only"]
    child_only = len(args) < len(sys.argv) - 1
    build = os.path.abspath(args[0] if args else "build")
    ternok = os.path.join(build, "ternok")
    if not os.access(ternok, os.X_OK):
        sys.exit(f"bench: ternok is not built in {build}; run make build")
    keys = {}
    with tempfile.TemporaryDirectory(prefix="tnkbench.") as work:
        if not child_only:
            keys = editor_keys(ternok, work)
        child = make_child_dir(work)
        run = ternok_run(ternok, child)
        print(f"Child output, {CHILD_BYTES // 1_000_000} MB without line ends (best of {CHILD_RUNS}):"
              f" bare pty {run['bare']:.2f} s; ternok's Run {run['time']:.2f} s"
              f" ({run['time'] / run['bare']:.2f} x), CPU {run['cpu'] / 1e9:.2f} s,"
              f" {run['written'] / 1e6:.1f} MB to its terminal,"
              f" peak memory {run['peak before'] / 1024:.1f} MiB before, {run['peak after'] / 1024:.1f} after")
        print()
        report_goals(keys, run)


def editor_keys(ternok, work):
    """The key scripts on each text, the bursts and the first paints: the
    figures per editor."""
    eds = editors(ternok)
    names = [ed.name for ed in eds]
    for missing in ("nano", "vim"):
        if missing not in names:
            print(f"(no {missing} installed: its columns are left out, its goals not judged)")
    texts = {}
    for text, make_rows, rounds in TEXTS:
        rows = make_rows()
        print(f"Editor keys in an {COLS}x{ROWS} pty (TERM={ENV['TERM']}), {TEXT_ROWS} rows of"
              f" {text}, {rounds} rounds of the key script:")
        byte_fig, cpu_fig = {}, {}
        write_texts(work, rows)
        for name, got in run_keys(eds, work, rows, rounds).items():
            byte_fig[name] = {k: mean(v[0]) for k, v in got.items()}
            cpu_fig[name] = {k: median(v[1]) / 1000 if v[1] else None for k, v in got.items()}
        print()
        table("Bytes written per key (mean):", names, byte_fig)
        table("CPU time per key, microseconds (median):", names, cpu_fig)
        texts[text] = (byte_fig, cpu_fig)

    empty = os.path.join(work, "empty")
    os.mkdir(empty)
    burst = bursts(eds, empty)
    print(f"A burst of {BURST_ROWS} rows typed in one write, no file (median of {BURSTS},"
          " the programs in turn):")
    print(f"  {'':24}{'bytes':>9}{'CPU ms':>9}{'ms':>9}")
    for name, (nbytes, cpu, elapsed) in burst.items():
        print(f"  {name:24}{nbytes:9.0f}{cpu / 1e6:9.2f}{elapsed * 1000:9.2f}")
    paints = first_paints(eds, empty)
    print(f"First paint, no file (median of {FIRST_PAINTS}, the programs in turn): "
          + ", ".join(f"{n} {t * 1000:.2f} ms" for n, t in paints.items()))
    return {"texts": texts, "bursts": burst, "paints": paints}


if __name__ == "__main__":
    main()
