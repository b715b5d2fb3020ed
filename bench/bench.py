"""Benchmarks of the translator tools and of the code they generate.

1. Translation: preproc.exe, scaner.exe and compiler.exe on a program of the
   full 108 rows, side by side with tcc (and gcc -O0) building the same
   program written in C.
2. Generated code: loops of the kinds students write, compiled by the tools
   and, written in C, by gcc -O0, -O1, -O2 and tcc.

Every contestant runs once per round, in turn, and each keeps its best
time, so that a slow moment of the machine hurts all of them alike.

Environment: BENCH_ROUNDS (default 5), BENCH_PYTHON=1 also times python3
on the loops (slow: about ten seconds a loop), BENCH_ONLY=WORD times only
the loops whose names hold WORD (and skips the translation).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TOOLS = ("preproc.exe", "scaner.exe", "compiler.exe")
ROW = 78
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "5"))


def program_text(rows):
    """The environment's program text file: 78-byte rows, then LF and CR."""
    out = b""
    for row in rows:
        data = row.encode("cp866")
        assert len(data) <= ROW, row
        out += data.ljust(ROW, b" ") + b"\n\r"
    return out


def run_tools(work):
    for tool in TOOLS:
        r = subprocess.run([os.path.join(work, tool), "  "], cwd=work, capture_output=True)
        if r.returncode != 0:
            sys.exit(f"{tool} failed with {r.returncode}: {r.stdout.decode()}")


def translate(work, rows, exe):
    with open(os.path.join(work, "ProgText.tmp"), "wb") as f:
        f.write(program_text(rows))
    with open(os.path.join(work, "FileName.tmp"), "w") as f:
        f.write(exe)
    run_tools(work)


def once(cmd, cwd):
    """Wall time of one run, and its output."""
    start = time.perf_counter()
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, check=True)
    return time.perf_counter() - start, r.stdout


def interleaved(contestants, rounds):
    """{name: [times]} for {name: callable returning a time}, run in turn."""
    times = {name: [] for name in contestants}
    for _ in range(rounds):
        for name, run in contestants.items():
            times[name].append(run())
    return times


# ---- 1. Translation of a 108-row program ----

def big_program():
    """The same program in both languages, 108 rows of ours and under 500 tokens."""
    ours, c = ["begin"], []
    names = [f"v{i}" for i in range(12)]
    row = 0
    while len(ours) < 107:
        row += 1
        a, b = names[row % 12], names[(row * 5 + 3) % 12]
        if row % 2 == 0:
            ours.append(f"  {{ шаг {row}: {a} зависит от {b} }}")
            c.append(f"  /* step {row} */")
        elif row % 10 == 1:
            ours.append(f"  output({a});")
            c.append(f'  printf("%lld\\n", {a});')
        else:
            ours.append(f"  {a} := {b} * 3 + {row};")
            c.append(f"  {a} = {b} * 3 + {row};")
    ours.append("end")
    decl = "  long long " + ", ".join(f"{n} = 0" for n in names) + ";"
    c_text = "#include <stdio.h>\nint main(void) {\n" + decl + "\n" + "\n".join(c) + "\n  return 0;\n}\n"
    return ours, c_text


def spawn_times(timer, work, commands):
    """Microseconds of each command run in turn by bench/spawn_time, and the total."""
    args = [timer, work]
    for k, cmd in enumerate(commands):
        args += (["--"] if k else []) + cmd
    r = subprocess.run(args, capture_output=True, text=True, check=True)
    return [float(t) for t in r.stdout.split()]


def bench_translation(work, compilers, timer):
    ours, c_text = big_program()
    assert len(ours) == 108
    translate(work, ours, "big.com")
    with open(os.path.join(work, "big.c"), "w") as f:
        f.write(c_text)
    tools = [[os.path.join(work, tool), "  "] for tool in TOOLS]
    contestants = {"preproc + scaner + compiler": tools}
    for name, cmd in compilers.items():
        if name in ("tcc", "gcc -O0"):
            contestants[f"{name} on the same in C"] = [cmd + ["-o", "big_c", "big.c"]]
    rounds = 30 * ROUNDS
    # Each sample is a list of times: of each command, then the total.
    samples = {name: [] for name in contestants}
    for _ in range(rounds):
        for name, commands in contestants.items():
            samples[name].append(spawn_times(timer, work, commands))
    total = {name: [t[-1] / 1000 for t in ts] for name, ts in samples.items()}
    ours_best = min(total["preproc + scaner + compiler"])
    print(f"Translation of a 108-row program ({rounds} interleaved rounds, each program"
          " spawned and reaped), ms:")
    print(f"  {'':32} {'best':>7} {'median':>7} {'best/ours':>9}")
    for name, t in total.items():
        print(f"  {name:32} {min(t):7.2f} {statistics.median(t):7.2f} {min(t) / ours_best:9.2f}")
    for k, tool in enumerate(TOOLS):
        t = [s[k] / 1000 for s in samples["preproc + scaner + compiler"]]
        print(f"  {'  ' + tool:32} {min(t):7.2f} {statistics.median(t):7.2f}")
    print()
    return total


# ---- 2. Generated code on loops ----

class Loop:
    def __init__(self, name, ours, c_body, c_decl="long long", py=None):
        self.name, self.ours, self.c_body, self.c_decl, self.py = name, ours, c_body, c_decl, py

    def c_program(self):
        return "#include <stdio.h>\nint main(void) {\n" + self.c_body + "\n  return 0;\n}\n"


LOOPS = [
    Loop("sum over 10^8",
         ["begin s := 0; i := 0;",
          "  while i < 100000000 do s := s + i; i := i + 1 od;",
          "  output(s)",
          "end"],
         """  long long s = 0, i = 0;
  while (i < 100000000) { s = s + i; i = i + 1; }
  printf("%lld\\n", s);""",
         py="s = 0; i = 0\nwhile i < 100000000:\n    s = s + i; i = i + 1\nprint(s)"),
    Loop("nested loops 8000^2",
         ["begin s := 0; i := 0;",
          "  while i < 8000 do",
          "    j := 0;",
          "    while j < 8000 do s := s + i * j - j; j := j + 1 od;",
          "    i := i + 1",
          "  od;",
          "  output(s)",
          "end"],
         """  long long s = 0, i = 0, j;
  while (i < 8000) {
    j = 0;
    while (j < 8000) { s = s + i * j - j; j = j + 1; }
    i = i + 1;
  }
  printf("%lld\\n", s);"""),
    Loop("divisions 3*10^7",
         ["begin s := 0; i := 1;",
          "  while i <= 30000000 do",
          "    s := s + 1000000007 / i + i / 7 - i / (i / 1000 + 1);",
          "    i := i + 1",
          "  od;",
          "  output(s)",
          "end"],
         """  long long s = 0, i = 1;
  while (i <= 30000000) {
    s = s + 1000000007 / i + i / 7 - i / (i / 1000 + 1);
    i = i + 1;
  }
  printf("%lld\\n", s);"""),
    Loop("parity, halving 3*10^6",
         ["begin c := 0; i := 1;",
          "  while i <= 3000000 do",
          "    x := i;",
          "    while x > 0 do",
          "      if x - x / 2 * 2 = 1 then c := c + 1 fi;",
          "      x := x / 2",
          "    od;",
          "    i := i + 1",
          "  od;",
          "  output(c)",
          "end"],
         """  long long c = 0, i = 1, x;
  while (i <= 3000000) {
    x = i;
    while (x > 0) {
      if (x - x / 2 * 2 == 1) c = c + 1;
      x = x / 2;
    }
    i = i + 1;
  }
  printf("%lld\\n", c);"""),
    Loop("digit sums 10^7",
         ["begin s := 0; i := 1;",
          "  while i <= 10000000 do",
          "    x := i;",
          "    while x > 0 do s := s + (x - x / 10 * 10); x := x / 10 od;",
          "    i := i + 1",
          "  od;",
          "  output(s)",
          "end"],
         """  long long s = 0, i = 1, x;
  while (i <= 10000000) {
    x = i;
    while (x > 0) { s = s + (x - x / 10 * 10); x = x / 10; }
    i = i + 1;
  }
  printf("%lld\\n", s);"""),
    # Unsigned in C, where the values wrap as ours do.
    Loop("small factors 5*10^7",
         ["begin i := 0;",
          "  while i < 50000000 do",
          "    a := a * 3 + i; b := b * 5 - a; c := c * 9 + b * 2;",
          "    d := d * 10 + c; e := e * 4 - d * 6;",
          "    i := i + 1",
          "  od;",
          "  output(a + b + c + d + e)",
          "end"],
         """  unsigned long long a = 0, b = 0, c = 0, d = 0, e = 0;
  long long i = 0;
  while (i < 50000000) {
    a = a * 3 + i; b = b * 5 - a; c = c * 9 + b * 2;
    d = d * 10 + c; e = e * 4 - d * 6;
    i = i + 1;
  }
  printf("%lld\\n", (long long)(a + b + c + d + e));"""),
    Loop("14 variables 2*10^7",
         ["begin i := 0; a := 1; b := 2; c := 3;",
          "  while i < 20000000 do",
          "    a := b + c; b := c + d; c := d + e; d := e + f; e := f + g;",
          "    f := g + h; g := h + k; h := k + m; k := m + n; m := n + p;",
          "    n := p + q; p := q + r; q := r + a; r := a - i;",
          "    i := i + 1",
          "  od;",
          "  output(a + b + c + d + e + f + g + h + k + m + n + p + q + r)",
          "end"],
         """  unsigned long long a = 1, b = 2, c = 3, d = 0, e = 0, f = 0, g = 0, h = 0,
    k = 0, m = 0, n = 0, p = 0, q = 0, r = 0;
  long long i = 0;
  while (i < 20000000) {
    a = b + c; b = c + d; c = d + e; d = e + f; e = f + g;
    f = g + h; g = h + k; h = k + m; k = m + n; m = n + p;
    n = p + q; p = q + r; q = r + a; r = a - i;
    i = i + 1;
  }
  printf("%lld\\n", (long long)(a + b + c + d + e + f + g + h + k + m + n + p + q + r));"""),
    # The shapes below each stand for one thing an optimising compiler does.
    # A remainder by a variable: the division leaves it in rdx.
    Loop("gcd by remainders 3*10^6",
         ["begin s := 0; a := 1;",
          "  while a <= 3000 do",
          "    b := 1;",
          "    while b <= 1000 do",
          "      x := a; y := b;",
          "      while y <> 0 do r := x - x / y * y; x := y; y := r od;",
          "      s := s + x; b := b + 1",
          "    od;",
          "    a := a + 1",
          "  od;",
          "  output(s)",
          "end"],
         """  long long s = 0, a = 1, b, x, y, r;
  while (a <= 3000) {
    b = 1;
    while (b <= 1000) {
      x = a; y = b;
      while (y != 0) { r = x - x / y * y; x = y; y = r; }
      s = s + x; b = b + 1;
    }
    a = a + 1;
  }
  printf("%lld\\n", s);"""),
    # Products of values fixed outside the loops, and sums over counted loops.
    Loop("8-deep nest 9^8",
         ["begin s := 0; a := 0;",
          "  while a < 9 do b := a + 2; c := 0;",
          "   while c < 9 do d := c * 3; e := 0;",
          "    while e < 9 do f := 0;",
          "     while f < 9 do g := 0;",
          "      while g < 9 do h := 0;",
          "       while h < 9 do k := 0;",
          "        while k < 9 do m := 0;",
          "         while m < 9 do s := s + a * b + d * e - m; m := m + 1 od;",
          "        k := k + 1 od;",
          "       h := h + 1 od;",
          "      g := g + 1 od;",
          "     f := f + 1 od;",
          "    e := e + 1 od;",
          "   c := c + 1 od;",
          "  a := a + 1 od;",
          "  output(s)",
          "end"],
         """  long long s = 0, a = 0, b, c, d, e, f, g, h, k, m;
  while (a < 9) { b = a + 2; c = 0;
   while (c < 9) { d = c * 3; e = 0;
    while (e < 9) { f = 0;
     while (f < 9) { g = 0;
      while (g < 9) { h = 0;
       while (h < 9) { k = 0;
        while (k < 9) { m = 0;
         while (m < 9) { s = s + a * b + d * e - m; m = m + 1; }
        k = k + 1; }
       h = h + 1; }
      g = g + 1; }
     f = f + 1; }
    e = e + 1; }
   c = c + 1; }
  a = a + 1; }
  printf("%lld\\n", s);"""),
    # The same nest with a choice in its innermost loop, which no closed form
    # stands for: the products of values fixed outside go before the loops.
    Loop("8-deep nest with a choice 9^8",
         ["begin s := 0; a := 0;",
          "  while a < 9 do b := a + 2; c := 0;",
          "   while c < 9 do d := c * 3; e := 0;",
          "    while e < 9 do f := 0;",
          "     while f < 9 do g := 0;",
          "      while g < 9 do h := 0;",
          "       while h < 9 do k := 0;",
          "        while k < 9 do m := 0;",
          "         while m < 9 do s := s + a * b + d * e - m;",
          "           if s > 1000000000 then s := s - 1000000000 fi; m := m + 1 od;",
          "        k := k + 1 od;",
          "       h := h + 1 od;",
          "      g := g + 1 od;",
          "     f := f + 1 od;",
          "    e := e + 1 od;",
          "   c := c + 1 od;",
          "  a := a + 1 od;",
          "  output(s)",
          "end"],
         """  long long s = 0, a = 0, b, c, d, e, f, g, h, k, m;
  while (a < 9) { b = a + 2; c = 0;
   while (c < 9) { d = c * 3; e = 0;
    while (e < 9) { f = 0;
     while (f < 9) { g = 0;
      while (g < 9) { h = 0;
       while (h < 9) { k = 0;
        while (k < 9) { m = 0;
         while (m < 9) { s = s + a * b + d * e - m;
           if (s > 1000000000) s = s - 1000000000; m = m + 1; }
        k = k + 1; }
       h = h + 1; }
      g = g + 1; }
     f = f + 1; }
    e = e + 1; }
   c = c + 1; }
  a = a + 1; }
  printf("%lld\\n", s);"""),
    # A variable given its value once, before the loop, divides like a constant.
    Loop("remainder by a set-once m 2*10^7",
         ["begin m := 1000003; t := 1; s := 0; i := 0;",
          "  while i < 20000000 do",
          "    t := t * 7 + i; t := t - t / m * m; s := s + t;",
          "    i := i + 1",
          "  od;",
          "  output(s)",
          "end"],
         """  long long m = 1000003, t = 1, s = 0, i = 0;
  while (i < 20000000) {
    t = t * 7 + i; t = t - t / m * m; s = s + t;
    i = i + 1;
  }
  printf("%lld\\n", s);"""),
    # q is positive inside its loop, so q / 8 is a shift; the loop over k is
    # short and its bounds are constants.
    Loop("known-positive, small loops 5*10^6",
         ["begin s := 0; i := 1;",
          "  while i <= 5000000 do",
          "    q := i;",
          "    while q > 0 do s := s + q - q / 8 * 8; q := q / 8 od;",
          "    k := 0;",
          "    while k < 4 do s := s + k * i; k := k + 1 od;",
          "    i := i + 1",
          "  od;",
          "  output(s)",
          "end"],
         """  long long s = 0, i = 1, q, k;
  while (i <= 5000000) {
    q = i;
    while (q > 0) { s = s + q - q / 8 * 8; q = q / 8; }
    k = 0;
    while (k < 4) { s = s + k * i; k = k + 1; }
    i = i + 1;
  }
  printf("%lld\\n", s);"""),
    # Nested choices on remainders by small constants.
    Loop("remainders by 3, 5, 7 3*10^7",
         ["begin c := 0; i := 0;",
          "  while i < 30000000 do",
          "    if i - i / 3 * 3 = 0 then c := c + 1 else",
          "      if i - i / 5 * 5 = 0 then c := c + 2 else",
          "        if i - i / 7 * 7 = 0 then c := c + 3 fi fi fi;",
          "    i := i + 1",
          "  od;",
          "  output(c)",
          "end"],
         """  long long c = 0, i = 0;
  while (i < 30000000) {
    if (i - i / 3 * 3 == 0) c = c + 1; else
      if (i - i / 5 * 5 == 0) c = c + 2; else
        if (i - i / 7 * 7 == 0) c = c + 3;
    i = i + 1;
  }
  printf("%lld\\n", c);"""),
    # Unsigned in C, where the values wrap as ours do.
    Loop("multiplication chains 3*10^7",
         ["begin x := 1; s := 0; i := 0;",
          "  while i < 30000000 do",
          "    y := x * x * 3 * i; x := x * 5 + y * i * 7 + 1;",
          "    s := s + x * y;",
          "    i := i + 1",
          "  od;",
          "  output(s)",
          "end"],
         """  unsigned long long x = 1, s = 0, y;
  long long i = 0;
  while (i < 30000000) {
    y = x * x * 3 * i; x = x * 5 + y * i * 7 + 1;
    s = s + x * y;
    i = i + 1;
  }
  printf("%lld\\n", (long long)s);"""),
    Loop("10^5 outputs to a pipe",
         ["begin i := 0;",
          "  while i < 100000 do output(i); i := i + 1 od",
          "end"],
         """  long long i = 0;
  while (i < 100000) { printf("%lld\\n", i); i = i + 1; }"""),
]

C_BUILDS = ("gcc -O0", "gcc -O1", "gcc -O2", "tcc")


def bench_loops(work, compilers, python):
    names = ["ours"] + [n for n in C_BUILDS if n in compilers]
    if python:
        names.append("python3")
    print(f"Generated code on loops (best of {ROUNDS} interleaved rounds), seconds:")
    head = f"  {'loop':24}" + "".join(f" {n:>8}" for n in names)
    head += "".join(f" {'ours/' + n.replace('gcc ', ''):>9}" for n in names[1:])
    print(head)
    table = []
    only = os.environ.get("BENCH_ONLY")
    for k, loop in enumerate(LOOPS):
        if only and only not in loop.name:
            continue
        exe = f"loop{k}.com"
        translate(work, loop.ours, exe)
        with open(os.path.join(work, f"loop{k}.c"), "w") as f:
            f.write(loop.c_program())
        contestants = {"ours": [os.path.join(work, exe)]}
        for name in names[1:]:
            if name == "python3":
                continue
            binary = f"loop{k}_{name.replace(' ', '').replace('-', '')}"
            subprocess.run(compilers[name] + ["-o", binary, f"loop{k}.c"], cwd=work, check=True)
            contestants[name] = [os.path.join(work, binary)]
        if python and loop.py:
            with open(os.path.join(work, f"loop{k}.py"), "w") as f:
                f.write(loop.py + "\n")
            contestants["python3"] = [python, f"loop{k}.py"]
        outputs = {}

        def runner(name, cmd):
            def run():
                t, out = once(cmd, work)
                outputs.setdefault(name, out)
                return t
            return run

        rounds = {n: (1 if n == "python3" else ROUNDS) for n in contestants}
        times = {n: [] for n in contestants}
        for r in range(ROUNDS):
            for n, cmd in contestants.items():
                if r < rounds[n]:
                    times[n].append(runner(n, cmd)())
        for n, out in outputs.items():
            if out != outputs["ours"]:
                print(f"  ! {loop.name}: {n} prints {out!r}, ours {outputs['ours']!r}")
        best = {n: min(t) for n, t in times.items()}
        line = f"  {loop.name:24}" + "".join(
            f" {best[n]:8.3f}" if n in best else f" {'-':>8}" for n in names)
        line += "".join(
            f" {best['ours'] / best[n]:9.2f}" if n in best else f" {'-':>9}" for n in names[1:])
        print(line)
        table.append((loop.name, best))
    print()
    print_markdown(names, table)


def print_markdown(names, table):
    """The table as the README shows it."""
    cols = [n for n in names if n != "python3"]
    print("For the README:")
    print("| loop, seconds | " + " | ".join(cols) + " | " +
          " | ".join(f"ours / {n}" for n in cols[1:]) + " |")
    print("|---" * (2 * len(cols)) + "|")
    for name, best in table:
        cells = [f"{best[n]:.3f}" if n in best else "-" for n in cols]
        ratios = [f"{best['ours'] / best[n]:.2f}" if n in best else "-" for n in cols[1:]]
        print(f"| {name} | " + " | ".join(cells) + " | " + " | ".join(ratios) + " |")
    print()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    for tool in TOOLS:
        if not os.access(os.path.join(build, tool), os.X_OK):
            sys.exit(f"bench: {tool} is not built in {build}; run make build")
    compilers = {}
    gcc, tcc = shutil.which("gcc"), shutil.which("tcc")
    if gcc:
        for opt in ("-O0", "-O1", "-O2"):
            compilers[f"gcc {opt}"] = [gcc, opt]
    if tcc:
        compilers["tcc"] = [tcc]
    for name in C_BUILDS:
        if name not in compilers:
            print(f"bench: no {name.split()[0]}; its column stays empty")
    python = shutil.which("python3") if os.environ.get("BENCH_PYTHON") == "1" else None
    with tempfile.TemporaryDirectory(prefix="tnkbench.") as work:
        for tool in TOOLS:
            shutil.copy(os.path.join(build, tool), work)
        if not os.environ.get("BENCH_ONLY"):
            timer = os.path.join(build, "bench", "spawn_time")
            if not os.access(timer, os.X_OK):
                sys.exit(f"bench: {timer} is not built; run make build")
            bench_translation(work, compilers, timer)
        bench_loops(work, compilers, python)


if __name__ == "__main__":
    main()
