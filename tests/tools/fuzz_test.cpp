// Random input through the tools, with fixed seeds and a fixed number of
// rounds: no run may end by a signal or with an undocumented status, and
// random arithmetic must print what 64-bit wrapping arithmetic gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>

#include "random/random_program.h"
#include "workdir.h"

namespace tooltest {

using namespace ternok::progen;

namespace {

using Rng = std::mt19937_64;

// Returns a number from 0 to n - 1, so n must not be zero. The output of mt19937_64 is fixed by
// the standard, while that of std::uniform_int_distribution is not; a plain remainder keeps a
// seed's draws the same with another standard library.
size_t Pick(Rng& rng, size_t n) { return static_cast<size_t>(rng() % n); }

// Words laid out into rows of at most 78 columns, as many as fit; the row
// of each word (1-based) into `word_rows` when asked for.
std::vector<std::string> Rows(const std::vector<std::string>& words,
                              std::vector<int>* word_rows = nullptr) {
    std::vector<std::string> rows(1);
    for (const std::string& w : words) {
        if (rows.back().size() + 1 + w.size() > 78) rows.emplace_back();
        if (!rows.back().empty()) rows.back() += ' ';
        rows.back() += w;
        if (word_rows) word_rows->push_back(static_cast<int>(rows.size()));
    }
    return rows;
}

// The row that "Деление на ноль (строка N)" names, or 0 for another text.
int DivZeroRow(const std::string& err) {
    const std::string head = "Деление на ноль (строка ";
    if (!err.starts_with(head) || !err.ends_with(")\n")) return 0;
    std::string digits = err.substr(head.size(), err.size() - head.size() - 2);
    if (digits.empty() || digits.size() > 3 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(digits);
}

void ExpectOrderlyEnd(const CompileResult& c, const std::string& input) {
    EXPECT_EQ(c.result.signal, 0) << c.failed << " on:\n" << input;
    EXPECT_TRUE(IsDocumentedStatus(c.result.status))
        << c.failed << " ended with " << c.result.status << " on:\n"
        << input;
    // A tool writes to standard error never, so a sanitizer's report there
    // (which ends the tool with 1, a status of the table) is a failure too.
    EXPECT_EQ(c.result.err, "") << c.failed << " on:\n" << input;
    std::istringstream out(c.result.out);
    int lines = 0;
    for (std::string line; std::getline(out, line); ++lines) {
        int columns = 0;
        for (char ch : line) columns += (ch & 0xC0) != 0x80;
        EXPECT_LT(columns, 80) << line;
        // The place is one the editor's position indicator can show.
        int row = 0, col = 0;
        if (std::sscanf(line.c_str(), "Строка %d, столбец %d", &row, &col) == 2) {
            EXPECT_LE(col, 78) << c.result.out << "on:\n" << input;
        }
    }
    // A fault is said in the empty line that starts a message and four more;
    // a success only warns, in the rows the Compile screen has between its
    // title and its closing lines.
    EXPECT_LE(lines, c.result.status == 0 ? 20 : 5) << c.result.out;
}

TEST(Fuzz, RandomTokenSequences) {
    static const char* const Words[] = {"begin",
                                        "end",
                                        "output",
                                        "while",
                                        "do",
                                        "od",
                                        "if",
                                        "then",
                                        "else",
                                        "fi",
                                        ":=",
                                        ":",
                                        ";",
                                        "(",
                                        ")",
                                        "+",
                                        "-",
                                        "*",
                                        "/",
                                        "=",
                                        "<>",
                                        "<",
                                        ">",
                                        "<=",
                                        ">=",
                                        "x",
                                        "Y",
                                        "z_1",
                                        "0",
                                        "7",
                                        "9223372036854775807",
                                        "9223372036854775808",
                                        "{",
                                        "}",
                                        "{c}",
                                        "#",
                                        "\xA6",         // ж in CP866
                                        "\xE2\xA0\xAC", // там in CP866, valid UTF-8 too
                                        ",",
                                        "print",
                                        "int",
                                        "long",
                                        "for",
                                        "return",
                                        "done",
                                        "endif",
                                        "x++",
                                        "x+=",
                                        "0x1F",
                                        "1e-3",
                                        "-9223372036854775808",
                                        "a_name_long_enough_to_be_cut_twice",
                                        "mod",
                                        "div",
                                        "not",
                                        "elseif",
                                        "elsif",
                                        "program",
                                        "//",
                                        "/*",
                                        "(*",
                                        "**",
                                        "^",
                                        "\xEF\xBB\xBF", // UTF-8: the mark of a file
                                        "\xE2\x80\x93", // an en dash
                                        "\xC2\xA0",     // a no-break space
                                        "\xC2\xAB",     // a quote
                                        "\xD1\x85"};    // a Russian letter
    Rng rng(20240501);
    for (int round = 0; round < 150; ++round) {
        // Every third text a word a row, set to the right, after a first
        // statement: each row ends in the last column, past which the editor
        // has none to name, and the parser stops at the start of a row.
        bool right = round % 3 == 0;
        std::vector<std::string> words;
        if (right)
            words = {"begin", "x", ":=", "1"};
        else if (rng() % 2)
            words.push_back("begin");
        size_t count = 1 + Pick(rng, right ? 60 : 80);
        for (size_t i = 0; i < count; ++i) words.push_back(Words[Pick(rng, std::size(Words))]);
        if (rng() % 2) words.push_back("end");
        Workdir dir;
        std::vector<std::string> rows = right ? words : Rows(words);
        if (right)
            for (std::string& r : rows) r.insert(0, 78 - r.size(), ' ');
        std::string text;
        for (const std::string& r : rows) text += r + "\n";
        dir.WriteProgramBytes(rows);
        ExpectOrderlyEnd(dir.Compile(), text);
    }
}

// Returns 0 to max bytes, so an empty file can occur. About half of the bytes come from Biased,
// the characters source text is made of; the other half are arbitrary values, which include zero
// and bytes that are not valid UTF-8.
std::string RandomBytes(Rng& rng, size_t max) {
    static const std::string Biased = "begin end := ; ( ) + - * / < > = {}\n\r\n\rxyz0123456789";
    std::string bytes(Pick(rng, max + 1), '\0');
    for (char& b : bytes)
        b = rng() % 2 ? Biased[Pick(rng, Biased.size())] : static_cast<char>(rng());
    return bytes;
}

TEST(Fuzz, RandomBytesIntoEachTool) {
    Rng rng(77);
    for (int round = 0; round < 40; ++round) {
        Workdir dir;
        dir.Write("ProgText.tmp", RandomBytes(rng, round % 4 == 0 ? 9000 : 400));
        ExpectOrderlyEnd(dir.Compile(), "random ProgText.tmp");

        // The file is overwritten after Compile and scaner.exe is run alone, so that it reads
        // these bytes. The name in the first field only feeds the failure text.
        dir.Write("Phase01.tmp", RandomBytes(rng, 300));
        ExpectOrderlyEnd({"scaner.exe", dir.Tool("scaner.exe")}, "random Phase01.tmp");
    }
}

TEST(Fuzz, DamagedTokenFiles) {
    Rng rng(5);
    Workdir dir;
    ASSERT_EQ(
        dir.Compile({"begin i := 0; while i < 3 do output(i / (i - 1)); i := i + 1 od", "end"})
            .failed,
        "");
    const std::string good = dir.Read("Phase02.tmp");
    for (int round = 0; round < 60; ++round) {
        std::string bad = good;
        for (size_t n = 1 + Pick(rng, 4); n > 0; --n) {
            // Pick needs a non-empty string. Up to three erases of 8 bytes can come before the
            // last of four picks, so the intact file must be longer than 24 bytes. Damage does not
            // add up between rounds, since bad is copied from good again.
            size_t at = Pick(rng, bad.size());
            switch (rng() % 3) {
            case 0: bad[at] = static_cast<char>(rng()); break;
            case 1: bad.erase(at, 1 + Pick(rng, 8)); break;
            // The literal holds exactly 16 characters; if it changes, the 16 given to Pick must
            // change with it.
            default: bad.insert(at, 1, "0123456789 \n|-x("[Pick(rng, 16)]); break;
            }
        }
        dir.Write("Phase02.tmp", bad);
        ExpectOrderlyEnd({"compiler.exe", dir.Tool("compiler.exe")}, bad);
    }
}

// ---- Random arithmetic against a reference ----

struct Gen {
    Rng rng;
    std::vector<std::string> words;
    int64_t vars[4] = {0, 0, 0, 0};
    // The words "/" of the statement being made that divide by zero once
    // both their sides have a value: the program stops at one of them.
    std::vector<size_t> zero_divisions;

    void Word(const std::string& w) { words.push_back(w); }

    // Two thirds of the draws take a listed edge value. The rest shift a random number right by 0
    // to 63 bits, which spreads the magnitudes over short and long numbers. 3037000500 is the
    // smallest positive number whose square exceeds INT64_MAX.
    int64_t Constant() {
        static const int64_t Values[] = {0,
                                         1,
                                         -1,
                                         2,
                                         3,
                                         7,
                                         -7,
                                         10,
                                         1000000007,
                                         3037000500,
                                         INT64_MAX,
                                         INT64_MIN,
                                         INT64_MIN + 1,
                                         1LL << 62};
        return rng() % 3 ? Values[Pick(rng, std::size(Values))]
                         : static_cast<int64_t>(rng() >> Pick(rng, 64));
    }

    void Literal(int64_t v) {
        // INT64_MIN has to be handled first: -v would overflow for it, and its magnitude
        // 9223372036854775808 does not fit a signed 64-bit literal. The brackets keep the
        // two-literal form together as one operand.
        if (v == INT64_MIN) {
            for (const char* w : {"(", "-", "9223372036854775807", "-", "1", ")"}) Word(w);
        } else if (v < 0) {
            Word("-");
            Word(std::to_string(-v));
        } else {
            Word(std::to_string(v));
        }
    }

    // Emits an expression and returns its value; nothing when it divides by zero.
    std::optional<int64_t> Expr(int depth) {
        size_t choice = depth == 0 ? Pick(rng, 2) : Pick(rng, 8);
        if (choice == 0) {
            int64_t v = Constant();
            Literal(v);
            return v;
        }
        if (choice == 1) {
            size_t var = Pick(rng, 4);
            Word(std::string(1, static_cast<char>('a' + var)));
            return vars[var];
        }
        if (choice == 2) {
            Word("-");
            Word("(");
            auto v = Expr(depth - 1);
            Word(")");
            if (!v) return v;
            return static_cast<int64_t>(0 - static_cast<uint64_t>(*v));
        }
        static const char* const Ops[] = {"+", "-", "*", "/"};
        const char* op = Ops[Pick(rng, 4)];
        Word("(");
        auto a = Expr(depth - 1);
        size_t at = words.size();
        Word(op);
        auto b = Expr(depth - 1);
        Word(")");
        if (!a || !b) return std::nullopt;
        uint64_t ua = static_cast<uint64_t>(*a), ub = static_cast<uint64_t>(*b);
        switch (*op) {
        case '+': return static_cast<int64_t>(ua + ub);
        case '-': return static_cast<int64_t>(ua - ub);
        case '*': return static_cast<int64_t>(ua * ub);
        }
        if (*b == 0) {
            zero_divisions.push_back(at);
            return std::nullopt;
        }
        if (*b == -1) return static_cast<int64_t>(0 - ua);
        return *a / *b;
    }
};

TEST(Fuzz, RandomArithmeticMatchesWrappingReference) {
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        Gen g{Rng(seed), {}, {}, {}};
        std::string expected;
        bool divided = false;
        g.Word("begin");
        while (g.words.size() < 420 && !divided) {
            size_t target = Pick(g.rng, 4);
            bool assign = g.rng() % 3 == 0;
            g.zero_divisions.clear();
            if (assign) {
                g.Word(std::string(1, static_cast<char>('a' + target)));
                g.Word(":=");
            } else {
                g.Word("output");
                g.Word("(");
            }
            auto v = g.Expr(1 + static_cast<int>(Pick(g.rng, 4)));
            if (!assign) g.Word(")");
            g.Word(";");
            if (!v)
                divided = true;
            else if (assign)
                g.vars[target] = *v;
            else
                expected += std::to_string(*v) + "\n";
        }
        g.Word("end");
        std::vector<int> word_rows;
        std::vector<std::string> rows = Rows(g.words, &word_rows);
        ASSERT_LE(rows.size(), 108u);
        Workdir dir;
        CompileResult c = dir.Compile(rows);
        ASSERT_EQ(c.failed, "") << c.result.out;
        RunResult run = dir.Run(dir.Path("Zero.com"));
        EXPECT_EQ(run.signal, 0) << "seed " << seed;
        EXPECT_EQ(run.status, divided ? 1 : 0) << "seed " << seed;
        EXPECT_EQ(run.out, expected) << "seed " << seed;
        if (!divided) {
            EXPECT_EQ(run.err, "") << "seed " << seed;
            continue;
        }
        std::vector<int> stops;
        for (size_t at : g.zero_divisions) stops.push_back(word_rows[at]);
        EXPECT_NE(std::find(stops.begin(), stops.end(), DivZeroRow(run.err)), stops.end())
            << "seed " << seed << ": " << run.err;
    }
}

// ---- Random programs against the reference evaluator ----

uint64_t EnvNumber(const char* name, uint64_t otherwise) {
    const char* text = std::getenv(name);
    // Unset and empty both give the default. Text that does not start with a number gives 0, so
    // FUZZ_SECONDS=abc means the quick run.
    return text && *text ? std::strtoull(text, nullptr, 10) : otherwise;
}

// The first variables named by the words of other languages' statements and
// closers, which are names in this one: a correct program that uses them
// compiles and means what it says.
void NameAfterOtherLanguages(RProgram& program) {
    static const char* const Words[] = {"for",  "loop",   "done",  "next",   "repeat", "until",
                                        "int",  "var",    "case",  "return", "wend",   "endif",
                                        "read", "goto",   "exit",  "print",  "mod",    "div",
                                        "not",  "elseif", "elsif", "program"};
    for (size_t i = 0; i < program.names.size() && i < std::size(Words); ++i)
        program.names[i] = Words[i];
}

// A quick fixed number of programs; FUZZ_SECONDS in the environment runs
// them for that long instead (make fuzz-translator), and FUZZ_SEED names the
// first seed, so that a failure seen there can be run again.
TEST(Fuzz, RandomProgramsMatchTheReferenceEvaluator) {
    constexpr int QuickPrograms = 120;
    const uint64_t seconds = EnvNumber("FUZZ_SECONDS", 0);
    const uint64_t first = EnvNumber("FUZZ_SEED", 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int programs = 0, stopped = 0;
    uint64_t seed = first;
    Workdir dir;
    for (;; ++seed) {
        if (seconds == 0 ? programs >= QuickPrograms : std::chrono::steady_clock::now() >= until)
            break;
        Rng rng(seed);
        RProgram program = RandomProgram(rng);
        if (seed % 4 == 0) NameAfterOtherLanguages(program);
        std::vector<std::string> rows = ProgramRows(program);
        if (rows.size() > 108 || TokenCount(rows) > 500) continue;
        ++programs;
        Outcome expected = Evaluate(program);
        stopped += expected.divided_by_zero;
        std::string text;
        for (const std::string& r : rows) text += r + "\n";
        // The text read back means what the tree does, so that hand-written
        // programs can be checked by the same evaluator.
        ASSERT_EQ(Evaluate(ReadProgram(rows)).out, expected.out) << "seed " << seed << ":\n"
                                                                 << text;
        CompileResult c = dir.Compile(rows);
        ASSERT_EQ(c.failed, "") << "seed " << seed << ": " << c.result.out << text;
        RunResult run = dir.Run(dir.Path("Zero.com"));
        ASSERT_EQ(run.signal, 0) << "seed " << seed << ":\n" << text;
        ASSERT_EQ(run.status, expected.divided_by_zero ? 1 : 0) << "seed " << seed << ":\n" << text;
        ASSERT_EQ(run.out, expected.out) << "seed " << seed << ":\n" << text;
        if (!expected.divided_by_zero) {
            ASSERT_EQ(run.err, "") << "seed " << seed;
            continue;
        }
        // The row named holds a division.
        int row = DivZeroRow(run.err);
        ASSERT_TRUE(row >= 1 && row <= static_cast<int>(rows.size()) &&
                    rows[static_cast<size_t>(row - 1)].find('/') != std::string::npos)
            << "seed " << seed << ": " << run.err << text;
    }
    if (seconds > 0)
        std::cout << programs << " programs (seeds " << first << " to " << seed - 1 << "), "
                  << stopped << " stopped by a division by zero\n";
}

} // namespace
} // namespace tooltest
