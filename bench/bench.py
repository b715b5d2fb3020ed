"""Benchmarks of the translator tools and of the code they generate.

1. Translation: preproc.exe, scaner.exe and compiler.exe on a program of the
   full 108 rows, against gcc -O0 building the same program written in C.
2. Generated code: three loop-heavy programs (a sum over 10^8 rounds, nested
   loops, a loop of divisions) compiled by the tools, against the same
   programs in C built with gcc -O0 and gcc -O2, and in python3.

Ratios are the other's time over ours: above 1 means ours is faster.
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


def program_text(rows):
    """The environment's program text file: 78-byte rows, then LF and CR."""
    out = b""
    for row in rows:
        data = row.encode("cp866")
        assert len(data) <= ROW, row
        out += data.ljust(ROW, b" ") + b"\n\r"
    return out


def translate(work, rows, exe="prog.com"):
    with open(os.path.join(work, "ProgText.tmp"), "wb") as f:
        f.write(program_text(rows))
    with open(os.path.join(work, "FileName.tmp"), "w") as f:
        f.write(exe)
    for tool in TOOLS:
        r = subprocess.run([os.path.join(work, tool), "  "], cwd=work, capture_output=True)
        if r.returncode != 0:
            sys.exit(f"{tool} failed with {r.returncode}: {r.stdout.decode()}")


def timed(cmd, cwd, repeat):
    """Best wall time of `repeat` runs, and the output of the last."""
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        r = subprocess.run(cmd, cwd=cwd, capture_output=True, check=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, r.stdout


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


def bench_translation(work, gcc):
    ours, c_text = big_program()
    assert len(ours) == 108
    translate(work, ours)
    rounds = 200
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        for tool in TOOLS:
            subprocess.run([os.path.join(work, tool), "  "], cwd=work, check=True)
        times.append(time.perf_counter() - start)
    tools_ms = statistics.median(times) * 1000
    print(f"Translation of a 108-row program ({rounds} rounds, median):")
    print(f"  preproc + scaner + compiler   {tools_ms:8.2f} ms")
    if gcc:
        with open(os.path.join(work, "big.c"), "w") as f:
            f.write(c_text)
        t = statistics.median(
            timed([gcc, "-O0", "-o", "big_c", "big.c"], work, 1)[0] for _ in range(10))
        print(f"  gcc -O0 on the same in C      {t * 1000:8.2f} ms   ratio {t * 1000 / tools_ms:6.1f}")
    print()


# ---- 2. Generated code on loops ----

LOOPS = [
    ("sum over 10^8",
     ["begin s := 0; i := 0;",
      "  while i < 100000000 do s := s + i; i := i + 1 od;",
      "  output(s)",
      "end"],
     """long long s = 0, i = 0;
  while (i < 100000000) { s = s + i; i = i + 1; }
  printf("%lld\\n", s);""",
     """s = 0; i = 0
while i < 100000000:
    s = s + i; i = i + 1
print(s)"""),
    ("nested loops 8000^2",
     ["begin s := 0; i := 0;",
      "  while i < 8000 do",
      "    j := 0;",
      "    while j < 8000 do s := s + i * j - j; j := j + 1 od;",
      "    i := i + 1",
      "  od;",
      "  output(s)",
      "end"],
     """long long s = 0, i = 0, j;
  while (i < 8000) {
    j = 0;
    while (j < 8000) { s = s + i * j - j; j = j + 1; }
    i = i + 1;
  }
  printf("%lld\\n", s);""",
     """s = 0; i = 0
while i < 8000:
    j = 0
    while j < 8000:
        s = s + i * j - j; j = j + 1
    i = i + 1
print(s)"""),
    ("divisions 3*10^7",
     ["begin s := 0; i := 1;",
      "  while i <= 30000000 do",
      "    s := s + 1000000007 / i + i / 7 - i / (i / 1000 + 1);",
      "    i := i + 1",
      "  od;",
      "  output(s)",
      "end"],
     """long long s = 0, i = 1;
  while (i <= 30000000) {
    s = s + 1000000007 / i + i / 7 - i / (i / 1000 + 1);
    i = i + 1;
  }
  printf("%lld\\n", s);""",
     # every operand is positive, so // truncates as our / does
     """s = 0; i = 1
while i <= 30000000:
    s = s + 1000000007 // i + i // 7 - i // (i // 1000 + 1)
    i = i + 1
print(s)"""),
]


def bench_loops(work, gcc, python):
    print("Generated code on loops (best of 3; python3 once), seconds:")
    head = f"  {'program':22} {'ternok':>8} {'gcc -O0':>8} {'gcc -O2':>8} {'python3':>8}"
    print(head + f"   {'O0/ours':>7} {'O2/ours':>7} {'py/ours':>7}")
    for k, (name, ours, c_body, py) in enumerate(LOOPS):
        exe = f"loop{k}.com"
        translate(work, ours, exe)
        t_ours, out = timed([os.path.join(work, exe)], work, 3)
        row = {"ternok": t_ours}
        if gcc:
            with open(os.path.join(work, f"loop{k}.c"), "w") as f:
                f.write("#include <stdio.h>\nint main(void) {\n  " + c_body + "\n  return 0;\n}\n")
            for opt in ("-O0", "-O2"):
                subprocess.run([gcc, opt, "-o", f"loop{k}{opt}", f"loop{k}.c"], cwd=work, check=True)
                t, c_out = timed([f"./loop{k}{opt}"], work, 3)
                if c_out != out:
                    print(f"  ! {name}: gcc {opt} prints {c_out!r}, ours {out!r}")
                row["gcc " + opt] = t
        if python:
            with open(os.path.join(work, f"loop{k}.py"), "w") as f:
                f.write(py + "\n")
            t, py_out = timed([python, f"loop{k}.py"], work, 1)
            if py_out != out:
                print(f"  ! {name}: python3 prints {py_out!r}, ours {out!r}")
            row["python3"] = t
        cells = [row.get(key) for key in ("ternok", "gcc -O0", "gcc -O2", "python3")]
        line = f"  {name:22} " + " ".join(f"{c:8.3f}" if c else f"{'-':>8}" for c in cells)
        line += "   " + " ".join(f"{c / t_ours:7.2f}" if c else f"{'-':>7}" for c in cells[1:])
        print(line)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    for tool in TOOLS:
        if not os.access(os.path.join(build, tool), os.X_OK):
            sys.exit(f"bench: {tool} is not built in {build}; run make build")
    gcc = shutil.which("gcc")
    python = shutil.which("python3")
    with tempfile.TemporaryDirectory(prefix="tnkbench.") as work:
        for tool in TOOLS:
            shutil.copy(os.path.join(build, tool), work)
        bench_translation(work, gcc)
        bench_loops(work, gcc, python)


if __name__ == "__main__":
    main()
