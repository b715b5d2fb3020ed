// What a Run's program prints, kept in NAME.out beside the executable: the
// bytes as its terminal got them, written as they arrive, the first MiB and
// a line where the rest was cut; replaced by the next Run, left out when it
// cannot be written, and the Run's screens the same either way.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fake_programs.h"
#include "harness.h"
#include "shared/file_names.h"
#include "system/file_ops.h"
#include "term/output_file.h"
#include "translate/compile.h"
#include "translate/run.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

const std::string CutLine = "[ternok: вывод обрезан здесь, после первых 1048576 байт (1 МиБ)]\r\n";

// Runs `program` as Zero.com with `keys`; returns the screen's text.
std::vector<std::string> RunAsZero(const std::string& program, std::vector<int> keys = {}) {
    WriteScript("Zero.com", program);
    RunWithKeys(std::move(keys), [] {
        std::strcpy(ComFileName, "Zero.com");
        PointRun();
    });
    return ScreenText();
}

} // namespace

TEST(RunOutput, TheBytesTheTerminalGotUpToTheLimit) {
    const std::string limit = std::to_string(OutputFileLimit);
    const std::string x(OutputFileLimit, 'x');
    struct Case {
        const char* what;
        std::string program;
        std::string kept;
    } cases[] = {
        {"lines", "printf 'a\\nb\\n'\n", "a\r\nb\r\n"},
        {"nothing", "exit 3\n", ""},
        {"exactly the limit", "head -c " + limit + " /dev/zero | tr '\\0' x\n", x},
        {"one byte more",
         "head -c " + std::to_string(OutputFileLimit + 1) + " /dev/zero | tr '\\0' x\n",
         x + "\r\n" + CutLine},
        {"far more, in lines", "yes 12345678 | head -n 200000\n",
         Rep("12345678\r\n", static_cast<int>(OutputFileLimit / 10)) +
             std::string("12345678\r\n", OutputFileLimit % 10) + "\r\n" + CutLine},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        MakeFile("Zero.com.out", "the last run's");
        RunAsZero(c.program);
        std::string kept = FileBytes("Zero.com.out");
        EXPECT_EQ(kept.size(), c.kept.size()) << c.what;
        EXPECT_TRUE(kept == c.kept)
            << c.what << ": ends with " << kept.substr(kept.size() < 80 ? 0 : kept.size() - 80);
    }
}

// The program itself looks at the file while it runs: what it printed is
// there before it ends. Stopped with Ctrl-C, it leaves what it printed.
TEST(RunOutput, WrittenAsItArrives) {
    ScratchDir dir;
    RunAsZero("echo first\n"
              "i=0; while ! grep -qs first Zero.com.out && [ $i -lt 1000 ]; do sleep 0.01; "
              "i=$((i+1)); done\n"
              "cp Zero.com.out seen\n");
    EXPECT_EQ(FileBytes("seen"), "first\r\n");
    RunAsZero("echo started; while :; do sleep 0.01; done\n", {WaitForOutput, 3, PauseForChild});
    EXPECT_EQ(FileBytes("Zero.com.out").substr(0, 9), "started\r\n");
    bool closed = false;
    for (const std::string& row : ScreenText())
        closed = closed || row.find("Программа завершила свою работу.") != std::string::npos;
    EXPECT_TRUE(closed);
}

// The file is always a new one: a link under its name is replaced, not
// followed. A directory there, a file that cannot be written, or a program
// that does not start leave the Run as it is and keep nothing.
TEST(RunOutput, ANewFileOrNone) {
    struct Case {
        const char* what;
        void (*prepare)();
        const char* start; // ComFileName
        const char* kept;  // Zero.com.out afterwards, nullptr: none made
    } cases[] = {
        {"a link", [] { symlink("target", "Zero.com.out"); }, "Zero.com", "hi\r\n"},
        {"a directory", [] { mkdir("Zero.com.out", 0755); }, "Zero.com", nullptr},
        {"a full disk",
         [] {
             Files.write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
         },
         "Zero.com", ""},
        {"no program", [] { MakeFile("gone.com.out", "old"); }, "gone.com", nullptr},
    };
    std::vector<std::string> shown;
    for (const Case& c : cases) {
        ScratchDir dir;
        MakeFile("target", "the link's target");
        WriteScript("Zero.com", "echo hi\n");
        RunWithKeys({}, [&] {
            c.prepare();
            std::strcpy(ComFileName, c.start);
            PointRun();
        });
        ResetFileOps();
        EXPECT_EQ(FileBytes("target"), "the link's target") << c.what;
        struct stat st;
        bool made = lstat("Zero.com.out", &st) == 0 && S_ISREG(st.st_mode);
        EXPECT_EQ(made, c.kept != nullptr) << c.what;
        if (c.kept) {
            EXPECT_EQ(FileBytes("Zero.com.out"), c.kept) << c.what;
        }
        if (std::string(c.start) == "gone.com") {
            EXPECT_EQ(FileBytes("gone.com.out"), "old");
            EXPECT_EQ(Trim(Row(4)), " ErrorCode: 1.");
            continue;
        }
        if (shown.empty()) shown = ScreenText();
        EXPECT_EQ(ScreenText(), shown) << c.what;
    }
}

// Only Run keeps its program's output: the tools' messages stay on the
// Compile screen alone.
TEST(RunOutput, CompileKeepsNone) {
    ScratchDir dir;
    WriteFakeTools({"preproc says\\n"}, {}, {});
    RunWithKeys({}, PointCompile);
    for (const std::string& name : DirNames())
        EXPECT_EQ(name.find(".out"), std::string::npos) << name;
}
