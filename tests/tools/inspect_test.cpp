// Looking inside what the compiler made, as a student does: gdb on the
// program in its folder, readelf, objdump and nm on the executable, the
// listing of -S, and the plain code of -O0.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "random/random_program.h"
#include "workdir.h"

namespace tooltest {

using namespace ternok::progen;

namespace {

// ---- Helpers ----

// A program on the search path, as the shell finds it.
std::string Program(const std::string& name) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string dir; std::getline(path, dir, ':');)
        if (access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return "";
}

std::string Text(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& r : rows) text += r + "\n";
    return text;
}

// Compiles the rows with the compiler's `options` into Zero.com, or `name`.
::testing::AssertionResult CompileWith(const Workdir& dir, const std::vector<std::string>& rows,
                                       const std::vector<std::string>& options,
                                       const std::string& name = "Zero.com") {
    if (!dir.Scanned(rows)) return ::testing::AssertionFailure() << "preproc or scaner failed";
    dir.Write("FileName.tmp", name);
    RunResult r = dir.Tool("compiler.exe", options);
    if (r.status != 0) return ::testing::AssertionFailure() << r.out;
    return ::testing::AssertionSuccess();
}

// Runs of blanks as one, and what objdump adds after an instruction (the
// symbol of a jump's target, the address a rip-relative operand names).
std::string Normalized(std::string_view text) {
    text = text.substr(0, std::min(text.find(" <"), text.find('#')));
    std::string out;
    for (char c : text) {
        bool blank = c == ' ' || c == '\t';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

struct Instruction {
    std::string addr, bytes, text;
};

// The instructions of the listing: address, bytes and text in their columns.
std::vector<Instruction> ListingInstructions(const std::string& listing) {
    std::vector<Instruction> out;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        if (line.size() <= 48 || !line.starts_with("  ") || line[9] == ' ' ||
            line.find_first_not_of(" 0123456789abcdef", 2) < 10)
            continue;
        std::string_view l = line;
        out.push_back(
            {Normalized(l.substr(2, 8)), Normalized(l.substr(12, 36)), Normalized(l.substr(48))});
    }
    return out;
}

// The instructions of objdump -d -w: "  addr:<TAB>bytes<TAB>text".
std::vector<Instruction> ObjdumpInstructions(const std::string& dump) {
    std::vector<Instruction> out;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        size_t colon = line.find(":\t"), tab = line.find('\t', colon + 2);
        if (colon == std::string::npos || tab == std::string::npos || line[0] != ' ') continue;
        std::string_view l = line;
        out.push_back({Normalized(l.substr(0, colon)),
                       Normalized(l.substr(colon + 2, tab - colon - 2)),
                       Normalized(l.substr(tab + 1))});
    }
    return out;
}

// The rows objdump -l names.
std::set<int> ObjdumpRows(const std::string& dump) {
    static const std::string Mark = "Zero.com.txt:";
    std::set<int> rows;
    for (size_t at = dump.find(Mark); at != std::string::npos; at = dump.find(Mark, at + 1))
        rows.insert(std::atoi(dump.c_str() + at + Mark.size()));
    return rows;
}

// The rows that make code whenever the program does: those holding
// "begin" or "end", and those holding an output statement that is reached
// (`reached` by their order in the text; all of them when it is empty). An
// output the compiler knows is never reached has no code.
std::set<int> RowsWithCode(const std::vector<std::string>& rows, const std::vector<bool>& reached) {
    std::set<int> with_code;
    size_t outputs = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string row = rows[r];
        for (char& c : row) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = ' ';
        }
        std::istringstream words(row);
        for (std::string w; words >> w;) {
            bool output = w == "output" && (reached.empty() || reached.at(outputs++));
            if (w == "begin" || w == "end" || output) with_code.insert(static_cast<int>(r) + 1);
        }
    }
    return with_code;
}

// Each look a student can take at Zero.com: readelf without a warning,
// objdump's disassembly with the rows of `rows` that make code (the outputs
// among them as `reached` says), and the listing Zero.lst instruction for
// instruction as objdump reads the file.
void ExpectInspectable(const Workdir& dir, const std::vector<std::string>& rows,
                       const std::string& what, const std::vector<bool>& reached = {}) {
    static const std::string Readelf = Program("readelf"), Objdump = Program("objdump");
    RunResult elf = dir.Run(Readelf, {"-a", "-w", "-W", "Zero.com"});
    EXPECT_EQ(elf.status, 0) << what;
    EXPECT_EQ(elf.err, "") << what;
    EXPECT_EQ(elf.out.find("Warning"), std::string::npos) << what << elf.out;
    EXPECT_NE(elf.out.find("DW_TAG_subprogram"), std::string::npos) << what;

    RunResult lines = dir.Run(Objdump, {"-d", "-l", "Zero.com"});
    EXPECT_EQ(lines.err, "") << what;
    std::set<int> shown = ObjdumpRows(lines.out);
    for (int row : RowsWithCode(rows, reached))
        EXPECT_TRUE(shown.count(row)) << what << ": row " << row;
    EXPECT_LE(*shown.rbegin(), static_cast<int>(rows.size())) << what;

    RunResult intel = dir.Run(Objdump, {"-d", "-M", "intel", "-w", "Zero.com"});
    std::vector<Instruction> want = ObjdumpInstructions(intel.out);
    std::vector<Instruction> got = ListingInstructions(dir.Read("Zero.lst"));
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].addr, want[i].addr) << what;
        EXPECT_EQ(got[i].bytes, want[i].bytes) << what << " at " << got[i].addr;
        ASSERT_EQ(got[i].text, want[i].text) << what << " at " << got[i].addr;
    }
}

// gdb stopped in the division-by-zero routine shows main at the row that
// the program's message names.
void ExpectBacktraceToTheRow(const Workdir& dir, const std::string& message,
                             const std::string& what) {
    static const std::string Gdb = Program("gdb");
    std::string row = message.substr(message.find("строка ") + std::string("строка ").size());
    row = row.substr(0, row.find(')'));
    RunResult r = dir.Run(Gdb, {"-nx", "-batch", "-ex", "break _division_by_zero", "-ex", "run",
                                "-ex", "bt", "Zero.com"});
    EXPECT_TRUE(
        std::regex_search(r.out, std::regex("\n#1 .* in main \\(\\) at \\S+:" + row + "\n")))
        << what << r.out;
}

const std::vector<std::string> Loop = {
    "{ squares }",               // 1
    "begin",                     // 2
    "  s := 0; i := 1; n := 5;", // 3
    "  while i <= n do",         // 4
    "    s := s + i * i;",       // 5
    "    i := i + 1",            // 6
    "  od;",                     // 7
    "  output(s)",               // 8
    "end",                       // 9
};

// ---- gdb in the student's folder ----

TEST(Inspect, GdbStopsOnARowShowsTheVariablesAndStepsToTheNext) {
    std::string gdb = Program("gdb");
    ASSERT_NE(gdb, "") << "gdb is not installed (scripts/deps.sh test installs it)";
    for (const char* option : {"  ", "-O0"}) {
        SCOPED_TRACE(option);
        Workdir dir;
        ASSERT_TRUE(CompileWith(dir, Loop, {option}));
        // Told to, gdb takes names in any case, as the language does: I is i.
        RunResult r = dir.Run(gdb, {"-nx",     "-batch",      "-ex", "set case-sensitive off",
                                    "-ex",     "break 5",     "-ex", "run",
                                    "-ex",     "continue 2",  "-ex", "print s",
                                    "-ex",     "print I",     "-ex", "next",
                                    "-ex",     "info locals", "-ex", "list 8,8",
                                    "-ex",     "delete 1",    "-ex", "break _output",
                                    "-ex",     "continue",    "-ex", "bt",
                                    "Zero.com"});
        const std::string& out = r.out;
        // The third round: s = 1 + 4 before this row adds 9.
        EXPECT_NE(out.find("main () at Zero.com.txt:5\n5\t    s := s + i * i;"), std::string::npos)
            << out;
        EXPECT_NE(out.find("$1 = 5\n$2 = 3\n"), std::string::npos) << out;
        EXPECT_NE(out.find("\n6\t    i := i + 1\n"), std::string::npos) << out;
        EXPECT_NE(out.find("s = 14\ni = 3\nn = 5\n"), std::string::npos) << out;
        EXPECT_NE(out.find("\n8\t  output(s)\n"), std::string::npos) << out;
        EXPECT_TRUE(std::regex_search(out, std::regex("#0 .* in _output \\(\\)\n#1 .* in main "
                                                      "\\(\\) at Zero.com.txt:8")))
            << out;
    }
}

// A division by zero calls _division_by_zero from a stub under the
// division's row: a breakpoint there goes back to main at that row, with
// its variables, and finds main's frame where it began (the stack pointer
// before main). In -O0 the second division
// of row 5 stands deeper in the stack than the first.
TEST(Inspect, TheDivisionByZeroGoesBackToItsRowAndTheVariables) {
    const std::vector<std::string> rows = {
        "begin",       "  a := 10;", "  b := 0;", "  output(a);", "  c := a / 1 + a / b;",
        "  output(c)", "end"};
    for (const char* option : {"  ", "-O0"}) {
        SCOPED_TRACE(option);
        Workdir dir;
        ASSERT_TRUE(CompileWith(dir, rows, {option}));
        RunResult r =
            dir.Run(Program("gdb"),
                    {"-nx",     "-batch",   "-ex",        "break 2", "-ex",
                     "run",     "-ex",      "info frame", "-ex",     "break _division_by_zero",
                     "-ex",     "continue", "-ex",        "bt",      "-ex",
                     "up",      "-ex",      "info frame", "-ex",     "info locals",
                     "Zero.com"});
        EXPECT_TRUE(std::regex_search(
            r.out, std::regex("#0 .* in _division_by_zero \\(\\)\n#1 .* in main \\(\\) at "
                              "\\S+:5\n")))
            << r.out;
        EXPECT_NE(r.out.find("a = 10\nb = 0\n"), std::string::npos) << r.out;
        std::regex frame("Previous frame's sp is (0x[0-9a-f]+)");
        std::vector<std::string> frames;
        for (auto m = std::sregex_iterator(r.out.begin(), r.out.end(), frame);
             m != std::sregex_iterator(); ++m)
            frames.push_back((*m)[1]);
        ASSERT_EQ(frames.size(), 2u) << r.out;
        EXPECT_EQ(frames[0], frames[1]) << r.out;
    }
}

// Each executable has the debugger's text beside it, so gdb shows each one
// its own rows after others were compiled in the folder, and the text is
// written anew when its program is.
TEST(Inspect, EachExecutableShowsItsOwnRows) {
    const std::pair<std::string, std::string> steps[] = {
        {"A.com", "  a := 1;"}, {"B.com", "  b := 2;"}, {"A.com", "  a := 3;"}};
    Workdir dir;
    std::map<std::string, std::string> second_row; // of each executable, as last compiled
    for (const auto& [name, row] : steps) {
        std::string output = "  output(" + row.substr(2, 1) + ")";
        ASSERT_TRUE(CompileWith(dir, {"begin", row, output, "end"}, {"  "}, name));
        second_row[name] = row;
        for (const auto& [exe, shown] : second_row) {
            RunResult r =
                dir.Run(Program("gdb"), {"-nx", "-batch", "-ex", "break 2", "-ex", "run", exe});
            EXPECT_NE(r.out.find("main () at " + exe + ".txt:2\n2\t" + shown + "\n"),
                      std::string::npos)
                << "after " << name << " with " << row << ", in " << exe << ":\n"
                << r.out;
        }
    }
}

// ---- readelf, objdump and nm ----

TEST(Inspect, ExamplesReadAsTheyAreWritten) {
    for (const char* name : {"Summa.tnk", "Factor.tnk", "Primes.tnk", "Fibo.tnk", "Nod.tnk"}) {
        std::ifstream in(std::string(EXAMPLES_DIR) + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const char* option : {"-S", "-O0"}) {
            Workdir dir;
            dir.Write("ProgText.tmp", text.str());
            ASSERT_EQ(dir.Tool("preproc.exe").status, 0);
            ASSERT_EQ(dir.Tool("scaner.exe").status, 0);
            dir.Write("FileName.tmp", "Zero.com");
            ASSERT_EQ(dir.Tool("compiler.exe", {option, "-S"}).status, 0) << name;
            // The rows as the student wrote them, comments and capitals kept.
            std::vector<std::string> rows;
            std::istringstream source(dir.Read("Zero.com.txt"));
            for (std::string row; std::getline(source, row);) rows.push_back(row);
            rows.pop_back(); // the line that marks the text as the compiler's
            EXPECT_EQ(rows.size() * 80, text.str().size()) << name;
            ExpectInspectable(dir, rows, std::string(name) + " " + option);
        }
    }
}

// Random programs, optimised and plain, print what the reference evaluator
// says and read as the examples do.
TEST(Inspect, RandomProgramsInBothFormsMatchTheReferenceAndRead) {
    constexpr int Programs = 150;
    // The first programs that stop at a division are followed in gdb too,
    // which takes a tenth of a second to start.
    constexpr int Followed = 20;
    Workdir dir;
    int done = 0, stops = 0;
    for (uint64_t seed = 1000; done < Programs; ++seed) {
        std::mt19937_64 rng(seed);
        RProgram program = RandomProgram(rng);
        std::vector<std::string> rows = ProgramRows(program);
        if (rows.size() > 108 || TokenCount(rows) > 500) continue;
        ++done;
        Outcome expected = Evaluate(program);
        for (const char* option : {"  ", "-O0"}) {
            std::string what = "seed " + std::to_string(seed) + " " + option + ":\n" + Text(rows);
            ASSERT_TRUE(CompileWith(dir, rows, {option, "-S"})) << what;
            RunResult run = dir.Run(dir.Path("Zero.com"));
            ASSERT_EQ(run.status, expected.divided_by_zero ? 1 : 0) << what;
            ASSERT_EQ(run.out, expected.out) << what;
            // Both forms stop at a division and name its row, and the
            // debugger goes back from the stop to that row.
            ASSERT_EQ(run.err.starts_with("Деление на ноль (строка "), expected.divided_by_zero)
                << what;
            if (expected.divided_by_zero && stops < Followed) {
                ExpectBacktraceToTheRow(dir, run.err, what);
                stops += option[0] == '-';
            }
            // The plain code has code for every output, reached or not.
            ExpectInspectable(dir, rows, what,
                              option[0] == '-' ? std::vector<bool>{} : expected.outputs_reached);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(Inspect, NmNamesTheEntryTheRuntimeAndEachVariable) {
    Workdir dir;
    ASSERT_TRUE(CompileWith(dir, Loop, {"  "}));
    std::string nm = dir.Run(Program("nm"), {"Zero.com"}).out;
    for (const char* symbol : {" T main\n", " t _output\n", " t _flush\n", " t _division_by_zero\n",
                               " a s\n", " a i\n", " a n\n"})
        EXPECT_NE(nm.find(symbol), std::string::npos) << symbol << " in\n" << nm;
    ASSERT_TRUE(CompileWith(dir, Loop, {"-O0"}));
    nm = dir.Run(Program("nm"), {"Zero.com"}).out;
    for (const char* symbol : {" b s\n", " b i\n", " b n\n"})
        EXPECT_NE(nm.find(symbol), std::string::npos) << symbol << " in\n" << nm;
}

// ---- The listing ----

// The listing's rows in order, each with the instructions under it (their
// text without addresses and jump targets).
std::vector<std::pair<std::string, std::vector<std::string>>> Rows(const std::string& listing) {
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    std::istringstream in(listing);
    bool in_main = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "main:") in_main = true;
        if (line == "_output:") in_main = false;
        size_t bar = line.find(" | ");
        if (!in_main) continue;
        if (bar != std::string::npos && bar <= 5) {
            rows.push_back({line.substr(bar + 3), {}});
        } else if (std::vector<Instruction> one = ListingInstructions(line);
                   !one.empty() && !rows.empty()) {
            std::string text = one[0].text;
            if (text[0] == 'j' || text.starts_with("call")) text = text.substr(0, text.find(' '));
            rows.back().second.push_back(text);
        }
    }
    return rows;
}

TEST(Inspect, TheListingShowsEachRowThenItsInstructions) {
    const std::vector<std::string> Start = {"mov edi,0x1",
                                            "mov esi,0x5401",
                                            "lea rdx,[rsp-0x40]",
                                            "mov eax,0x10",
                                            "syscall",
                                            "test rax,rax",
                                            "jne",
                                            "mov QWORD PTR ds:0x10000008,0x1"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = Start;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const std::vector<std::string> End = {"call", "xor edi,edi", "mov eax,0xe7", "syscall"};
    struct Case {
        const char* option;
        std::vector<std::pair<std::string, std::vector<std::string>>> rows;
        const char* places;
    } cases[] = {
        {"  ",
         {{"begin", with({"xor ebx,ebx"})},
          {"  x := 7;", {"mov ebx,0x7"}},
          // x is given 7 once, so x * 3 is 21 already.
          {"  output(x * 3)", {"mov eax,0x15", "call"}},
          {"end", End}},
         "  x           rbx\n"},
        {"-O0",
         {{"begin", Start},
          {"  x := 7;", {"mov eax,0x7", "mov QWORD PTR ds:0x10000010,rax"}},
          {"  output(x * 3)",
           {"mov rax,QWORD PTR ds:0x10000010", "push rax", "mov eax,0x3", "mov rcx,rax", "pop rax",
            "imul rax,rcx", "call"}},
          {"end", End}},
         "  x           [0x10000010]\n"},
    };
    for (const Case& c : cases) {
        Workdir dir;
        ASSERT_TRUE(CompileWith(dir, {"begin", "  x := 7;", "  output(x * 3)", "end"},
                                {c.option, "--listing"}));
        std::string listing = dir.Read("Zero.lst");
        EXPECT_EQ(Rows(listing), c.rows) << listing;
        EXPECT_NE(listing.find(c.places), std::string::npos) << listing;
        EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out, "21\n");
    }
}

// An if made branch-free keeps each branch's code under the branch's row,
// so a breakpoint there stops before that branch's value is computed; the
// conditional move stands under the if.
TEST(Inspect, EachBranchOfAConditionalMoveHasItsOwnRow) {
    const std::vector<std::string> rows = {
        "begin",                // 1
        "  t := 40; i := 0;",   // 2
        "  while i < 2 do",     // 3
        "    if t > 30 then",   // 4
        "      u := t / 7",     // 5
        "    else",             // 6
        "      u := 0 - t / 3", // 7
        "    fi;",              // 8
        "    t := t - 20;",     // 9
        "    i := i + 1",       // 10
        "  od;",                // 11
        "  output(u)",          // 12
        "end",                  // 13
    };
    for (const char* option : {"  ", "-O0"}) {
        SCOPED_TRACE(option);
        Workdir dir;
        ASSERT_TRUE(CompileWith(dir, rows, {option, "-S"}));
        EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out, "-6\n");
        RunResult gdb = dir.Run(Program("gdb"),
                                {"-nx", "-batch", "-ex", "break 5", "-ex", "break 7", "Zero.com"});
        EXPECT_TRUE(std::regex_search(gdb.out, std::regex(", line 5\\.\n.*, line 7\\.\n")))
            << gdb.out;
        std::map<std::string, std::string> code; // each row's instructions, one line
        for (const auto& [row, insns] : Rows(dir.Read("Zero.lst")))
            for (const std::string& insn : insns) code[row] += insn + "; ";
        EXPECT_NE(code[rows[4]], "") << dir.Read("Zero.lst");
        EXPECT_NE(code[rows[6]], "") << dir.Read("Zero.lst");
        if (option[0] == ' ') {
            EXPECT_NE(code[rows[3]].find("cmov"), std::string::npos) << dir.Read("Zero.lst");
        }
    }
}

// A branch the compiler knows is never taken, and a loop it knows never
// runs, have no code under their rows: a breakpoint there goes on to the
// next row that runs, as the plain code, which has their code, never stops
// on them.
TEST(Inspect, RowsKnownNeverToRunHaveNoCode) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::set<int> dead; // rows without code in the usual code
        int breakpoint;     // one of them
        int stop;           // where the usual code stops for it
        std::string output;
    } cases[] = {
        {"ThenNeverTaken",
         {"begin", "  k := 0;", "  m := 7;", "  if k > 0 then", "    m := 4", "  fi;",
          "  output(m)", "end"},
         {4, 5},
         5,
         7,
         "7\n"},
        {"ElseAlwaysTaken",
         {"begin", "  k := 0;", "  m := 7;", "  if k > 0 then", "    m := 4", "  else",
          "    m := m + 1", "  fi;", "  output(m)", "end"},
         {4, 5},
         5,
         7,
         "8\n"},
        {"LoopNeverRuns",
         {"begin", "  i := 10;", "  m := 3;", "  while i < 5 do", "    m := m + 1;",
          "    i := i + 1", "  od;", "  output(m)", "end"},
         {4, 5, 6},
         5,
         8,
         "3\n"},
        // a * b would be computed before the loop, at its row
        {"LoopNeverRunsWithAPartNoRoundChanges",
         {"begin", "  a := 3; m := 0;", "  if m = 0 then a := 5 fi;", "  i := 10;",
          "  while i < 5 do", "    m := m + a * 4;", "    i := i + 1", "  od;", "  output(m)",
          "end"},
         {5, 6, 7},
         6,
         9,
         "0\n"},
    };
    for (const Case& c : cases) {
        for (const char* option : {"  ", "-O0"}) {
            SCOPED_TRACE(std::string(c.name) + " " + option);
            bool plain = option[0] == '-';
            Workdir dir;
            ASSERT_TRUE(CompileWith(dir, c.rows, {option, "-S"}));
            EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out, c.output);
            RunResult r = dir.Run(Program("gdb"),
                                  {"-nx", "-batch", "-ex", "break " + std::to_string(c.breakpoint),
                                   "-ex", "run", "-ex", "info locals", "Zero.com"});
            std::string stop = "main () at Zero.com.txt:" + std::to_string(c.stop) + "\n";
            EXPECT_EQ(r.out.find("Zero.com.txt:" + std::to_string(c.breakpoint) + "\n"),
                      std::string::npos)
                << r.out;
            EXPECT_EQ(r.out.find(stop) != std::string::npos, !plain) << r.out;
            if (plain) continue;
            std::string listing = dir.Read("Zero.lst");
            for (const auto& [row, insns] : Rows(listing))
                for (int dead : c.dead)
                    EXPECT_NE(row, c.rows[static_cast<size_t>(dead - 1)]) << listing;
        }
    }
}

// A short loop inside another is written out round by round in the usual
// code, yet a breakpoint on a row of it stops in every round, as in the
// plain code's loop, with the counter's value of that round: gdb takes
// each round's code for a block of its own.
TEST(Inspect, EachRoundOfAnUnrolledLoopStopsAtItsRows) {
    const std::vector<std::string> rows = {"begin",
                                           "  o := 0;",
                                           "  while o < 2 do",
                                           "    k := 0;",
                                           "    while k < 3 do",
                                           "      output(k + o);",
                                           "      k := k + 1",
                                           "    od;",
                                           "    o := o + 1",
                                           "  od",
                                           "end"};
    for (const char* option : {"  ", "-O0"}) {
        SCOPED_TRACE(option);
        Workdir dir;
        ASSERT_TRUE(CompileWith(dir, rows, {option, "-S"}));
        if (option[0] != '-') { // the rounds written out: the row's code three times
            int copies = 0;
            for (const auto& [row, insns] : Rows(dir.Read("Zero.lst"))) copies += row == rows[5];
            EXPECT_EQ(copies, 3) << dir.Read("Zero.lst");
        }
        std::vector<std::string> args = {"-nx", "-batch", "-ex", "break 6", "-ex", "run"};
        for (int stop = 0; stop < 6; ++stop)
            for (const char* command : {"print o", "print k", "continue"}) {
                args.push_back("-ex");
                args.push_back(command);
            }
        args.push_back("Zero.com");
        RunResult r = dir.Run(Program("gdb"), args);
        std::string stops;
        std::regex value("\\$[0-9]+ = (-?[0-9]+)\n\\$[0-9]+ = (-?[0-9]+)\n");
        for (auto m = std::sregex_iterator(r.out.begin(), r.out.end(), value);
             m != std::sregex_iterator(); ++m)
            stops += (*m)[1].str() + " " + (*m)[2].str() + ", ";
        EXPECT_EQ(stops, "0 0, 0 1, 0 2, 1 0, 1 1, 1 2, ") << r.out;
    }
}

// ---- The options ----

TEST(Inspect, TheCompilerAnswersHelpAndRefusesAnUnknownOption) {
    Workdir dir;
    ASSERT_TRUE(dir.Scanned({"begin output(1) end"}));
    dir.Write("FileName.tmp", "Zero.com");
    RunResult help = dir.Tool("compiler.exe", {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"-S", "--listing", "-O0", "--help"})
        EXPECT_NE(help.out.find(word), std::string::npos) << help.out;
    RunResult bad = dir.Tool("compiler.exe", {"-O3"});
    EXPECT_EQ(bad.status, UsageStatus);
    EXPECT_NE(bad.out.find("-O3"), std::string::npos) << bad.out;
    EXPECT_FALSE(dir.Exists("Zero.com"));
    EXPECT_FALSE(dir.Exists("Zero.lst"));
}

} // namespace
} // namespace tooltest
