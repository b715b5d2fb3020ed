// The command line: --help and --version answer and end, anything else is
// a usage error, and no arguments start the editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/arguments.h"

using namespace ternok;

namespace {

struct Outcome {
    // Empty when HandleArguments leaves the program to go on into the editor, which is not the
    // same as status 0.
    std::optional<int> status;
    std::string out, err;
};

// Reads back all that was written and closes the file, so it can be called only once for each. The
// rewind is also what allows reading after writing on the same stream.
std::string Slurp(std::FILE* f) {
    std::rewind(f);
    std::string text;
    // c is an int so that a byte 0xFF, possible in KOI8-R text, is not taken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

// Callers give the arguments without the program's name, which is put in front here:
// Invoke({"--help"}) passes a count of 2.
Outcome Invoke(std::vector<const char*> args, const char* codeset = "UTF-8") {
    args.insert(args.begin(), "ternok");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Outcome o;
    // The array has no null pointer after the last argument, so the count alone marks its end.
    o.status = HandleArguments(static_cast<int>(args.size()), args.data(), codeset, out, err);
    o.out = Slurp(out);
    o.err = Slurp(err);
    return o;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Compared with the whole of standard output, so anything printed besides this one line fails the
// test.
const std::string Version = std::string("ternok ") + TERNOK_VERSION + "\n";

} // namespace

TEST(Arguments, NoneStartTheEditor) {
    Outcome o = Invoke({});
    EXPECT_FALSE(o.status.has_value());
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
}

// Options are taken only when spelt exactly and alone: --helpx fails, and --version with --help
// answers neither, though each is valid by itself.
TEST(Arguments, HelpAndVersionGoToStandardOutputAnythingElseIsAUsageError) {
    struct Case {
        std::vector<const char*> args;
        int status;
        bool usage_out, usage_err, version_out;
    } cases[] = {
        {{"--version"}, 0, false, false, true},
        {{"--help"}, 0, true, false, false},
        {{"-h"}, 2, false, true, false},
        {{"--helpx"}, 2, false, true, false},
        {{"Summa.tnk"}, 2, false, true, false},
        {{""}, 2, false, true, false},
        {{"--version", "--help"}, 2, false, true, false},
        {{"--help", "x"}, 2, false, true, false},
    };
    for (const Case& c : cases) {
        std::string name = c.args[0] + std::string(c.args.size() > 1 ? " ..." : "");
        Outcome o = Invoke(c.args);
        // Stops here when there is no status, since the next line reads the value and an empty
        // optional has none.
        ASSERT_TRUE(o.status.has_value()) << name;
        EXPECT_EQ(*o.status, c.status) << name;
        EXPECT_EQ(Has(o.out, "Usage: ternok"), c.usage_out) << name;
        EXPECT_EQ(Has(o.err, "Usage: ternok"), c.usage_err) << name;
        EXPECT_EQ(o.out == Version, c.version_out) << name;
        // The two checks for emptiness keep the streams apart: an answer leaves standard error
        // empty, and a usage error leaves standard output empty.
        if (!c.usage_out && !c.version_out) {
            EXPECT_EQ(o.out, "") << name;
        }
        if (!c.usage_err) {
            EXPECT_EQ(o.err, "") << name;
        }
    }
}

// The usage follows a line that names the argument, in each language the
// usage is shown in; the argument as it came, in the terminal's own set.
TEST(Arguments, AUsageErrorNamesTheArgumentNotTaken) {
    // `lines` is what standard error must begin with, Russian before English, or English alone
    // where the set has no Cyrillic. The first argument decides the wording: "--bogus x" names
    // --bogus as unknown, while "--help x" accepts --help and calls x extra. The byte \xd6 has to
    // come back unchanged in both languages.
    struct Case {
        std::vector<const char*> args;
        const char* codeset;
        std::string lines;
    } cases[] = {
        {{"--bogus"},
         "UTF-8",
         "ternok: неизвестный аргумент '--bogus'\nternok: unknown argument '--bogus'\n"},
        {{"--bogus"}, "ANSI_X3.4-1968", "ternok: unknown argument '--bogus'\n"},
        {{""}, "ANSI_X3.4-1968", "ternok: unknown argument ''\n"},
        {{"\xd6.tnk"},
         "KOI8-R",
         "ternok: \xce\xc5\xc9\xda\xd7\xc5\xd3\xd4\xce\xd9\xca "
         "\xc1\xd2\xc7\xd5\xcd\xc5\xce\xd4 '\xd6.tnk'\n"
         "ternok: unknown argument '\xd6.tnk'\n"},
        {{"--bogus", "x"}, "ANSI_X3.4-1968", "ternok: unknown argument '--bogus'\n"},
        {{"--help", "x"}, "ANSI_X3.4-1968", "ternok: extra argument 'x'\n"},
        {{"--version", "--help"},
         "UTF-8",
         "ternok: лишний аргумент '--help'\nternok: extra argument '--help'\n"},
    };
    for (const Case& c : cases) {
        Outcome o = Invoke(c.args, c.codeset);
        // An empty optional compares unequal to 2, so a missing status fails here without being
        // read.
        EXPECT_EQ(o.status, 2) << c.args[0];
        EXPECT_EQ(o.err.substr(0, c.lines.size()), c.lines) << c.args[0];
        // Searched for only past the expected lines, which proves that the usage comes after them.
        EXPECT_TRUE(Has(o.err.substr(c.lines.size()), "Usage: ternok")) << c.args[0];
    }
}

TEST(Arguments, TheUsageIsInRussianWhereTheCharacterSetHasCyrillic) {
    // "Использование" in KOI8-R.
    const std::string koi8 = "\xe9\xd3\xd0\xcf\xcc\xd8\xda\xcf\xd7\xc1\xce\xc9\xc5";
    // A character set the system does not know is treated like plain ASCII: the help is in English
    // alone.
    struct Case {
        const char* codeset;
        std::string russian; // empty: English alone
    } cases[] = {
        {"UTF-8", "Использование: ternok"},
        {"KOI8-R", koi8 + ": ternok"},
        {"ANSI_X3.4-1968", ""},
        {"no-such-charset", ""},
    };
    for (const Case& c : cases) {
        Outcome o = Invoke({"--help"}, c.codeset);
        EXPECT_EQ(o.status, 0) << c.codeset;
        // The English text is required in every case, also where the Russian one precedes it.
        EXPECT_TRUE(Has(o.out, "Usage: ternok [--help | --version]")) << c.codeset;
        EXPECT_TRUE(Has(o.out, "ternok-workspace DIR")) << c.codeset;
        if (c.russian.empty()) {
            // As unsigned char, a byte such as 0xD0 compares as 208 and fails; as a signed char it
            // would be negative and pass.
            for (unsigned char ch : o.out) ASSERT_LT(ch, 0x80) << c.codeset;
        } else {
            // rfind from position 0 can match only at the start, so this checks that the Russian
            // usage comes first.
            EXPECT_EQ(o.out.rfind(c.russian, 0), 0u) << c.codeset;
        }
    }
}

// Every write to /dev/full fails for lack of space, but stdio may hold a short answer in its
// buffer until a flush. Status 1 therefore requires HandleArguments to flush and check the stream
// before it returns.
TEST(Arguments, AnAnswerThatCannotBeWrittenIsAFailure) {
    for (const char* arg : {"--version", "--help"}) {
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        const char* args[] = {"ternok", arg};
        EXPECT_EQ(HandleArguments(2, args, "UTF-8", full, err), 1) << arg;
        // Only `full` is closed here; Slurp closes err.
        std::fclose(full);
        EXPECT_TRUE(Has(Slurp(err), "ternok: cannot write the answer")) << arg;
    }
}

TEST(Arguments, WithoutATerminalTheEditorSaysSoInTheUsagesLanguages) {
    const std::string english = "ternok: standard input and output must be a terminal\n";
    // The message is returned as a string, so equality also rules out any extra text.
    EXPECT_EQ(NoTerminalMessage("UTF-8"),
              "ternok: стандартный ввод и вывод должны быть терминалом\n" + english);
    EXPECT_EQ(NoTerminalMessage("ANSI_X3.4-1968"), english);
}

// A terminal type that cannot show the screen (unknown here, or without
// cursor addressing), or no TERM at all: said in the usage's languages, each
// with a type to try.
TEST(Arguments, AnUnusableTerminalTypeIsNamedWithATypeToTry) {
    // A null term stands for no TERM at all and must give the same message as an empty one.
    struct Case {
        const char* term;
        std::string russian, english;
    } cases[] = {
        {"xterm-foo", "ternok: полный экран не открыть на терминале типа 'xterm-foo'\n",
         "ternok: cannot run full-screen on terminal type 'xterm-foo'\n"},
        {"", "ternok: переменная TERM не задана\n", "ternok: the TERM variable is not set\n"},
        {nullptr, "ternok: переменная TERM не задана\n", "ternok: the TERM variable is not set\n"},
    };
    const std::string try_russian = "ternok: попробуйте так: TERM=xterm-256color ternok\n";
    const std::string try_english = "ternok: try: TERM=xterm-256color ternok\n";
    for (const Case& c : cases) {
        // Tells the null case from the empty one in a failure message, as both expect the same
        // text.
        const char* what = c.term ? c.term : "unset";
        // Each language's hint directly follows its own message; the two hints are not gathered at
        // the end.
        EXPECT_EQ(NoTerminalTypeMessage(c.term, "UTF-8"),
                  c.russian + try_russian + c.english + try_english)
            << what;
        EXPECT_EQ(NoTerminalTypeMessage(c.term, "ANSI_X3.4-1968"), c.english + try_english) << what;
    }
}
