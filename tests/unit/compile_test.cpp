// Compile with fake translator tools: the success screen, the temporary
// files byte for byte, the executable's name, and each failure with the
// file it names and the code it reports.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include "editor/grid.h"
#include "fake_programs.h"
#include "harness.h"
#include "report/errors.h"
#include "shared/file_names.h"
#include "system/file_ops.h"
#include "translate/compile.h"
#include "translate/tool_pipeline.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

// Runs Compile on a blank grid, after `setup`, with `keys`; stops at the
// first key wait the keys do not cover.
ScriptedBackend& Compile(std::vector<int> keys, const std::function<void()>& setup = {}) {
    // The grid is blanked before `setup` runs, so a test can put its text or globals in place in
    // `setup` and Compile still finds them. The other order would wipe the text.
    RunWithKeys(std::move(keys), [&] {
        FillGridWithSpaces();
        if (setup) setup();
        PointCompile();
    });
    // The backend is handed back so that a test can read keys_read after the run. The cast is
    // unchecked and holds only while the attached backend is the scripted one.
    return *static_cast<ScriptedBackend*>(con::attached());
}

// The names starting with '.' in the current directory: a temporary file
// left behind.
std::vector<std::string> HiddenNames() {
    // Tests compare this list with an empty one, which works only because DirNames leaves out "."
    // and "..".
    std::vector<std::string> hidden;
    for (const std::string& name : DirNames())
        if (name[0] == '.') hidden.push_back(name);
    return hidden;
}

// One row as ProgText.tmp stores it: padded with blanks to MaxX, then line feed before carriage
// return. The text must not be longer than MaxX, because the unsigned subtraction would wrap round
// to a huge count.
std::string Record(const std::string& text) {
    std::string row = text + std::string(MaxX - text.size(), ' ');
    return row + "\n\r";
}

} // namespace

// ---- Success ---------------------------------------------------------------

TEST(Compile, SuccessScreenAfterSilentTools) {
    // The scratch directory comes first because it becomes the current one, and the tools and
    // temporary files go by relative names.
    ScratchDir dir;
    WriteFakeTools({}, {}, {});
    // With no keys the run stops at the first key wait, so the checks below see the screen as it
    // stands while Compile waits.
    Compile({});
    // Trim takes off only the blanks at the end, so the 34 leading ones show that the title starts
    // on column 35.
    EXPECT_EQ(Trim(Row(2)), Rep(" ", 34) + "Компиляция");
    EXPECT_EQ(Fg(35, 2), 4);
    EXPECT_EQ(Trim(Row(4)), " Компиляция закончилась успешно.");
    EXPECT_EQ(Trim(Row(5)), " Hажмите любую клавишу ...");
    EXPECT_EQ(At(2, 5).ch, 'H'); // the Latin letter
    EXPECT_EQ(Fg(2, 4), 14);
    EXPECT_EQ(Fg(2, 5), 14);
    EXPECT_EQ(Bg(2, 5), 0);
    EXPECT_EQ(CoMo, 1); // still compiling while it waits
    EXPECT_EQ(std::string(ComFileName), "Zero.com");
    EXPECT_EQ(FileBytes("FileName.tmp"), "Zero.com");
    EXPECT_TRUE(FileExists("Zero.com"));
}

TEST(Compile, SuccessTakesOneWholeKeyAndRedrawsTheEditor) {
    ScratchDir dir;
    WriteFakeTools({}, {}, {});
    // PauseForChild does not count in keys_read. The two reads are the halves of the arrow key, 0
    // and its scan code.
    auto& backend = Compile(std::vector<int>{PauseForChild} + Up());
    EXPECT_EQ(backend.keys_read, 2); // the extended key whole, nothing left over
    EXPECT_EQ(CoMo, 0);
    EXPECT_NE(Row(1).find("Ternok"), std::string::npos);
}

TEST(Compile, ToolOutputStaysAndTheSuccessLinesFollowIt) {
    ScratchDir dir;
    // The doubled backslash hands the fake tool a backslash and an n, which come out as a line
    // break. The compiler's "comp" has none, so the cursor is still on row 5 when Compile writes
    // again.
    WriteFakeTools({"pre\\n"}, {"scan one\\nscan two\\n"}, {"comp"});
    Compile({});
    // The title's ten letters fill columns 35 to 44, so "pre" lands on 45 to 47.
    EXPECT_EQ(Row(2, 35, 47), "Компиляцияpre"); // from where the title left the cursor
    EXPECT_EQ(Trim(Row(3)), "scan one");
    EXPECT_EQ(Trim(Row(4)), "scan two");
    EXPECT_EQ(Trim(Row(5)), "comp");
    EXPECT_EQ(Fg(1, 3), 9); // plain output keeps the light blue of the cleared screen
    // One row stays empty between the last output and the message: row 5, then 7. With silent
    // tools the title on row 2 plays the same part and the message is on row 4.
    EXPECT_EQ(Trim(Row(6)), "");
    EXPECT_EQ(Trim(Row(7)), " Компиляция закончилась успешно.");
    EXPECT_EQ(Trim(Row(8)), " Hажмите любую клавишу ...");
}

// ---- Temporary files ------------------------------------------------------------

TEST(Compile, ProgramTextFileHoldsTheRowsUpToTheLastNonBlankOne) {
    struct Case {
        const char* name;
        std::function<void()> fill;
        std::string bytes;
    } cases[] = {
        {"blank grid", [] {}, ""},
        {"rows 0 and 5",
         [] {
             // SetGrid counts rows and columns from 0. Rows 1 to 4 are blank but lie before the
             // last used row, so they are written in full; the rows after 5 are dropped, which
             // makes six records.
             SetGrid(0, 0, "begin");
             SetGrid(5, 3, "end");
         },
         Record("begin") + Rep(Record(""), 4) + Record("   end")},
        {"row 107 only", [] { SetGrid(107, 77, "x"); },
         Rep(Record(""), 107) + Record(std::string(77, ' ') + "x")},
        {"CP866 bytes", [] { SetGrid(0, 0, "\x80\xff"); }, Record("\x80\xff")},
    };
    for (auto& c : cases) {
        // A directory for each case, so that the bytes read below cannot be left over from the
        // case before.
        ScratchDir dir;
        WriteFakeTools({}, {}, {});
        Compile({}, c.fill);
        EXPECT_EQ(FileBytes("ProgText.tmp"), c.bytes) << c.name;
    }
    ScratchDir dir;
    WriteFakeTools({}, {}, {});
    Compile({}, [] { SetGrid(107, 0, "x"); });
    // 108 rows of 80 bytes each: 78 cells and the two line-end bytes. A single letter in the first
    // column of row 107 is enough to bring out every row.
    EXPECT_EQ(FileBytes("ProgText.tmp").size(), 8640u);
}

// The cut is made in the last component of the path, so a dot in a folder's
// name neither hides the executable nor puts it in another folder.
TEST(Compile, ExecutableNameIsTheProgramNameUpToItsFirstDotThenCom) {
    struct Case {
        const char *program, *executable;
    } cases[] = {
        {"Zero.tnk", "Zero.com"},
        {"prog", "prog.com"},
        {"a.b.c", "a.com"},
        {".hidden", ".com"},
        {"dir/x.tnk", "dir/x.com"},
        {"../up.tnk", "../up.com"},
        {"lab.1/prog", "lab.1/prog.com"},
        {"/tmp/ivan.petrov/x.y.tnk", "/tmp/ivan.petrov/x.com"},
        {"dir/.x", "dir/.com"},
    };
    for (auto c : cases) {
        ScratchDir dir;
        mkdir("dir", 0755);
        WriteFakeTools({}, {}, {"", 0, "printf '%s:[%s]' \"$#\" \"$1\" > args\n"});
        Compile({}, [&] { std::strcpy(ProgramFileName, c.program); });
        EXPECT_EQ(std::string(ComFileName), c.executable) << c.program;
        EXPECT_EQ(FileBytes("FileName.tmp"), c.executable) << c.program;
        EXPECT_EQ(FileBytes("args"), "1:[  ]") << c.program; // the name stands in argv[0]
        EXPECT_EQ(std::string(ProgramFileName), c.program);
    }
}

// Whatever stands under the name of a temporary file is replaced by a new
// regular file, never written through or into: a link's target stays as it
// was, and a FIFO that nobody reads does not hold Compile up.
TEST(Compile, TemporaryFilesReplaceWhatStandsUnderTheirNames) {
    struct Case {
        const char* what;
        const char* name;
        // Empty selects the FIFO. "kept" exists in the other directory, while "new" does not, so
        // writing through that link would create it there.
        std::string outside; // what the link points at, in another directory
    } cases[] = {
        {"a link to a file", "ProgText.tmp", "kept"},
        {"a link to a file", "FileName.tmp", "kept"},
        {"a link to nothing yet", "ProgText.tmp", "new"},
        {"a link to nothing yet", "FileName.tmp", "new"},
        {"a FIFO", "ProgText.tmp", ""},
        {"a FIFO", "FileName.tmp", ""},
    };
    for (const Case& c : cases) {
        std::string where = std::string(c.what) + ": " + c.name;
        // The order matters: "kept" is made while `outside` is the current directory, and `dir`
        // then takes over as the place where Compile runs.
        ScratchDir outside;
        MakeFile("kept", "keep");
        ScratchDir dir;
        WriteFakeTools({}, {}, {});
        if (c.outside.empty())
            ASSERT_EQ(mkfifo(c.name, 0644), 0);
        else
            ASSERT_EQ(symlink((outside.path() + "/" + c.outside).c_str(), c.name), 0);
        Compile({}, [] { SetGrid(0, 0, "begin"); });
        EXPECT_EQ(Trim(Row(4)), " Компиляция закончилась успешно.") << where;
        struct stat st;
        // lstat looks at the name itself. stat would follow a link that was still there and report
        // its target as a regular file.
        ASSERT_EQ(lstat(c.name, &st), 0) << where;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << where;
        EXPECT_EQ(FileBytes("ProgText.tmp"), Record("begin")) << where;
        EXPECT_EQ(FileBytes("FileName.tmp"), "Zero.com") << where;
        // The whole list is compared, which catches both a "new" created through a dangling link
        // and a "kept" that has gone.
        EXPECT_EQ(DirNames(outside.path()), std::vector<std::string>{"kept"}) << where;
        EXPECT_EQ(FileBytes(outside.path() + "/kept"), "keep") << where;
        EXPECT_EQ(HiddenNames(), std::vector<std::string>{}) << where;
    }
}

// ---- Failures ---------------------------------------------------------------------

TEST(Compile, MissingToolIsReportedWithItsNameAndTwoWaits) {
    for (const char* tool : {"preproc.exe", "scaner.exe", "compiler.exe"}) {
        ScratchDir dir;
        WriteFakeTools({}, {}, {});
        // Removed after all three were written, so just this one is missing and the tools before
        // it still run. The start then fails with errno 2, ENOENT.
        std::remove(tool);
        Compile({});
        EXPECT_EQ(std::string(WorkFileName), tool);
        EXPECT_EQ(Trim(Row(4)), " Ошибка !!!") << tool;
        EXPECT_EQ(Trim(Row(5)), " ErrorCode: -1. errno: 2.") << tool;
        EXPECT_EQ(Trim(Row(8)), std::string("    - ") + tool);
        EXPECT_EQ(Trim(Row(11)), ""); // the first wait comes before the closing lines
        // Each run in this loop has one key more than the last. Here 'a' passes the first wait and
        // the run stops at the second, with the closing lines on the screen.
        Compile({PauseForChild, 'a'});
        EXPECT_EQ(Trim(Row(11)), " Компиляция невозможна.") << tool;
        EXPECT_EQ(Trim(Row(12)), " Hажмите любую клавишу ...");
        auto& backend = Compile({PauseForChild, 'a', 'b'});
        // Both waits took one key each, and the editor is drawn again only after the second.
        EXPECT_EQ(backend.keys_read, 2);
        EXPECT_EQ(CoMo, 0);
        EXPECT_NE(Row(1).find("Ternok"), std::string::npos);
    }
}

// A tool that is there but cannot be started shows its own errno and the
// cause, and waits only once, after the closing lines.
TEST(Compile, ToolThatCannotBeStartedShowsItsErrnoAndOneWait) {
    ScratchDir dir;
    WriteFakeTools({}, {}, {});
    chmod("scaner.exe", 0644);
    Compile({});
    EXPECT_EQ(Trim(Row(5)), " ErrorCode: -1. errno: 13.");
    EXPECT_EQ(Trim(Row(6)), " Пояснение:");
    EXPECT_EQ(Trim(Row(10)), " Компиляция невозможна.");
    EXPECT_EQ(std::string(WorkFileName), "scaner.exe");
    auto& backend = Compile({PauseForChild, 'a'});
    EXPECT_EQ(backend.keys_read, 1);
    EXPECT_NE(Row(1).find("Ternok"), std::string::npos);
}

TEST(Compile, FailedToolNamesItsFileByStatus) {
    // 201 names the file the stage reads and 203 the one it writes, so Phase01.tmp is 203 for
    // stage 0 and 201 for stage 1. The last stage writes the executable. The other statuses here
    // leave WorkFileName alone.
    struct Case {
        int stage; // 0 preproc, 1 scaner, 2 compiler
        int status;
        const char* name;
    } cases[] = {
        {0, 201, "ProgText.tmp"}, {0, 203, "Phase01.tmp"}, {1, 201, "Phase01.tmp"},
        {1, 203, "Phase02.tmp"},  {2, 201, "Phase02.tmp"}, {2, 203, "Zero.com"},
        {0, 202, "kept.name"},    {2, 202, "kept.name"},   {1, 245, "kept.name"},
        {2, 99, "kept.name"},
    };
    for (auto c : cases) {
        ScratchDir dir;
        // Value-initialised tools are silent and succeed, so only the stage given a status below
        // fails.
        FakeTool tools[3] = {};
        tools[c.stage].status = c.status;
        WriteFakeTools(tools[0], tools[1], tools[2]);
        // A marker name planted before the run shows whether Compile has set WorkFileName or left
        // it.
        Compile({}, [] { std::strcpy(WorkFileName, "kept.name"); });
        std::string where = std::to_string(c.stage) + "/" + std::to_string(c.status);
        EXPECT_EQ(std::string(WorkFileName), c.name) << where;
        EXPECT_EQ(Trim(Row(5)), " ErrorCode: " + std::to_string(c.status) + ".") << where;
    }
}

// The compiler's statuses 1 to 3 are the codes 256 to 258; the phases
// before it have no such codes, so theirs are the end of a program that
// failed by itself (a Python exception ends with 1), told as that.
TEST(Compile, StatusesOneToThreeAreTheCompilersCodes256To258) {
    auto crash = [](const std::string& tool, int status) -> std::vector<std::string> {
        return {"    - " + tool + " завершился с кодом " + std::to_string(status) +
                    ": это сбой самого " + tool + ",",
                "    - а не ошибка в программе: так кончается, например, программа",
                "    - на Python с необработанным исключением. Его вывод - выше."};
    };
    struct Case {
        int stage, status, code;
        std::vector<std::string> explanation;
    } cases[] = {
        {2, 1, 256, {"    - Неверная операция сравнения."}},
        {2, 2, 257, {"    - Отсутствует then."}},
        {2, 3, 258, {"    - Отсутствует fi."}},
        {0, 1, 1, crash("preproc.exe", 1)},
        {1, 2, 2, crash("scaner.exe", 2)},
        {1, 3, 3, crash("scaner.exe", 3)},
        {0, 4, 4, {""}},
        {1, 137, 137, {""}},
        {2, 4, 4, {""}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        FakeTool tools[3] = {};
        tools[c.stage].status = c.status;
        WriteFakeTools(tools[0], tools[1], tools[2]);
        Compile({});
        std::string what = std::to_string(c.stage) + ": " + std::to_string(c.status);
        EXPECT_EQ(Trim(Row(5)), " ErrorCode: " + std::to_string(c.code) + ".") << what;
        for (std::size_t i = 0; i < c.explanation.size(); ++i)
            EXPECT_EQ(Trim(Row(7 + int(i))), c.explanation[i]) << what;
    }
}

// A phase that ends with 0 without writing its file would have the next one
// read the file an earlier translation left (or Run start the old program
// under the new name), and Compile say it succeeded: it has failed, 203 for
// that file, and nothing after it runs. A file written over in place counts.
TEST(Compile, APhaseThatSucceedsWithoutWritingItsFileHasFailed) {
    struct Case {
        int stage;
        const char* output;    // left there from an earlier translation
        const char* tool_body; // in place of the tool
        bool fails;
    } cases[] = {
        {0, "Phase01.tmp", "exit 0\n", true},
        {1, "Phase02.tmp", "exit 0\n", true},
        {1, nullptr, "exit 0\n", true}, // none there at all
        {2, "Zero.com", "exit 0\n", true},
        {1, "Phase02.tmp", "cat Phase01.tmp >Phase02.tmp\nexit 0\n", false},
    };
    const char* tools[] = {"preproc.exe", "scaner.exe", "compiler.exe"};
    for (const Case& c : cases) {
        ScratchDir dir;
        WriteFakeTools({}, {}, {"", 0, "touch compiler.ran\n"});
        WriteScript(tools[c.stage], c.tool_body);
        if (c.output != nullptr) {
            MakeFile(c.output, "an earlier translation's\n");
            timespec hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            utimensat(AT_FDCWD, c.output, hour_ago, 0);
        }
        const char* output = c.output ? c.output : "Phase02.tmp";
        Compile({});
        std::string what = std::string(tools[c.stage]) + " " + c.tool_body;
        if (!c.fails) {
            EXPECT_EQ(Trim(Row(4)), " Компиляция закончилась успешно.") << what;
            continue;
        }
        EXPECT_EQ(Trim(Row(5)), " ErrorCode: 203.") << what;
        EXPECT_EQ(Trim(Row(7)), "    - " + std::string(tools[c.stage]) +
                                    " завершился с кодом 0, но не записал файл")
            << what;
        EXPECT_EQ(Trim(Row(8)), "    - " + std::string(output)) << what;
        EXPECT_EQ(Trim(Row(9)), "    - (старый, от прошлой компиляции, в дело не идёт).") << what;
        EXPECT_EQ(Trim(Row(11)), " Компиляция невозможна.") << what;
        EXPECT_EQ(FileExists("compiler.ran"), false) << what;
    }
}

// ---- One Compile at a time in a folder ------------------------------------------

namespace {

// Another editor's Compile in this folder: a process that holds the lock of
// the compile files for `ms`, then leaves a file saying so and gives it
// back as it ends.
pid_t HoldTheLock(int ms) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        flock(open(CompileLockName, O_RDONLY | O_CREAT, 0644), LOCK_EX);
        [[maybe_unused]] ssize_t w = write(ready[1], "x", 1);
        usleep(static_cast<useconds_t>(ms) * 1000);
        MakeFile("released", "");
        _exit(0);
    }
    char c;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    return holder;
}

bool LockIsFree() {
    int fd = open(CompileLockName, O_RDONLY | O_CLOEXEC);
    bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    return free;
}

int KeyWaits = 0, KeyWaitsWithTheLockFree = 0;
void NoteTheLock() {
    ++KeyWaits;
    KeyWaitsWithTheLockFree += LockIsFree() ? 1 : 0;
}

} // namespace

// The tools of a Compile run only once another in the same folder has
// given the compile files back.
TEST(Compile, WaitsForAnotherCompileInTheSameFolder) {
    ScratchDir dir;
    WriteFakeTools({"", 0, "test -e released && touch after\n"}, {}, {});
    pid_t holder = HoldTheLock(300);
    Compile({});
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(Trim(Row(4)), " Компиляция закончилась успешно.");
    EXPECT_TRUE(FileExists("after"));
}

// A lock that another holds for longer than a Compile waits, or that cannot
// be made, is 459 naming the lock file, and no tool runs.
TEST(Compile, ALockThatCannotBeHadIs459NamingIt) {
    struct Case {
        const char* what;
        bool held;
        const char* why;
    } cases[] = {
        {"held", true, "    - занят другой компиляцией в этой папке."},
        {"a directory", false, "    - недоступен."},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        WriteFakeTools({"", 0, "touch ran\n"}, {}, {});
        // Held until killed below, so that no slowness of the machine can let
        // the Compile have it.
        pid_t holder = c.held ? HoldTheLock(10 * CompileLockWaitMs) : -1;
        if (!c.held) mkdir(CompileLockName, 0755);
        Compile({});
        const char* report[] = {" ErrorCode: 459.", " Пояснение:", "    - Файл",
                                "    - Compile.lock", c.why};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Trim(Row(5 + i)), report[i]) << c.what;
        EXPECT_EQ(Trim(Row(11)), " Компиляция невозможна.") << c.what;
        EXPECT_FALSE(FileExists("ProgText.tmp")) << c.what;
        EXPECT_FALSE(FileExists("ran")) << c.what;
        if (holder > 0) kill(holder, SIGKILL), waitpid(holder, nullptr, 0);
    }
}

// Another editor never waits for this one's key: the lock is given back
// before the success screen's key wait and before the report's.
TEST(Compile, TheLockIsGivenBackBeforeAnyKeyWait) {
    for (int status : {0, 249}) {
        ScratchDir dir;
        WriteFakeTools({}, {}, {"", status});
        KeyWaits = KeyWaitsWithTheLockFree = 0;
        con::on_key_wait(NoteTheLock);
        Compile({});
        con::on_key_wait(nullptr);
        EXPECT_GT(KeyWaits, 0) << status;
        EXPECT_EQ(KeyWaitsWithTheLockFree, KeyWaits) << status;
    }
}

// A Compile that waits for another says so after a moment, on the row where
// the tools' output goes; the line goes once the lock is had, and the
// Compile ends as one that never waited.
TEST(Compile, WaitingForAnotherCompileIsToldOnItsScreen) {
    ScratchDir dir;
    WriteFakeTools({}, {}, {});
    pid_t holder = HoldTheLock(CompileLockWaitMs + 3000);
    std::string told;
    int told_in = -1;
    Compile({}, [&] {
        // The other Compile ends as soon as the line is seen.
        static_cast<ScriptedBackend*>(con::attached())->on_present = [&] {
            if (holder < 0 || Trim(Row(4)).empty()) return;
            told = Trim(Row(4));
            told_in = Fg(2, 4);
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
            holder = -1;
        };
    });
    if (holder > 0) kill(holder, SIGKILL), waitpid(holder, nullptr, 0);
    EXPECT_EQ(told, " Ждём другую компиляцию в этой папке ...");
    EXPECT_EQ(told_in, 9); // the light blue of the cleared screen
    EXPECT_EQ(Trim(Row(2)), Rep(" ", 34) + "Компиляция");
    EXPECT_EQ(Trim(Row(3)), "");
    EXPECT_EQ(Trim(Row(4)), " Компиляция закончилась успешно.");
    EXPECT_EQ(Trim(Row(5)), " Hажмите любую клавишу ...");
}

namespace {

// The rows below " Пояснение:" up to the empty one before the closing lines.
std::vector<std::string> Explanation() {
    int y = 1;
    while (y < 25 && Trim(Row(y)) != " Пояснение:") ++y;
    std::vector<std::string> lines;
    for (++y; y <= 25 && !Trim(Row(y)).empty(); ++y) lines.push_back(Trim(Row(y)));
    return lines;
}

} // namespace

// A tool that a signal ends is never a success, and the report names the
// tool and the cause: a fault of its own, Ctrl-C, or the editor, when a
// second Ctrl-C finds it still running. An exit with the same number is a
// status like any other.
TEST(Compile, ToolEndedByASignalIsNamedWithTheCause) {
    struct Case {
        const char* what;
        int stage;
        std::string body;
        std::vector<int> keys;
        int code;
        std::vector<std::string> explanation;
    } cases[] = {
        {"a fault",
         1,
         "kill -SEGV $$\n",
         {},
         139,
         {"    - scaner.exe завершился по сигналу 11 (SIGSEGV):",
          "    - обращение к чужой памяти: неверный указатель или индекс вне массива."}},
        {"Ctrl-C",
         0,
         "echo going\nsleep 30\n",
         {WaitForOutput, ascii::CtrlC, PauseForChild},
         130,
         {"    - preproc.exe завершился по сигналу 2 (SIGINT):", "    - прерывание (Ctrl+C)."}},
        {"a second Ctrl-C",
         0,
         "trap '' INT\necho holding\nwhile :; do sleep 1; done\n",
         {WaitForOutput, ascii::CtrlC, ascii::CtrlC},
         137,
         {"    - preproc.exe завершился по сигналу 9 (SIGKILL):",
          "    - его остановил редактор: сам по Ctrl+C он не завершился."}},
        {"an exit", 1, "exit 139\n", {}, 139, {}},
    };
    alarm(60); // a tool that holds Compile ends the test here
    for (const Case& c : cases) {
        ScratchDir dir;
        FakeTool tools[3] = {};
        tools[c.stage].before = c.body;
        WriteFakeTools(tools[0], tools[1], tools[2]);
        Compile(c.keys);
        int y = 1;
        while (y < 25 && Trim(Row(y)) != " Ошибка !!!") ++y;
        EXPECT_EQ(Trim(Row(y + 1)), " ErrorCode: " + std::to_string(c.code) + ".") << c.what;
        EXPECT_EQ(Explanation(), c.explanation) << c.what;
        EXPECT_EQ(Trim(Row(y + 4 + int(c.explanation.size()))), " Компиляция невозможна.")
            << c.what;
        EXPECT_FALSE(FileExists("FileName.tmp")) << c.what; // the compiler never came
    }
    alarm(0);
}

// A student's own tool that the system will not start, or that ends as a
// shell or env does when they cannot run what it names: the report says
// what in its file is the cause, found in the file itself. The code line
// and the waits stay those of the code and errno.
TEST(Compile, AToolThatCannotRunIsToldWhatInItsFileIsTheCause) {
    const std::string not_started = "    - scaner.exe не запускается: ";
    const std::vector<std::string> windows = {
        "    - кончается символом CR: файл сохранён с концами строк Windows.",
        "    - Исправить: sed -i 's/\\r$//' scaner.exe"};
    const std::vector<std::string> shell127 = {
        "    - scaner.exe вернул код 127: так командный интерпретатор или env",
        "    - говорят, что не нашли программу, которую им велели запустить."};
    struct Case {
        const char* what;
        std::string bytes;
        int mode;
        std::string code;
        std::vector<std::string> explanation;
        int waits;
    } cases[] = {
        {"no execute bit",
         "#!/bin/sh\nexit 0\n",
         0644,
         "-1. errno: 13",
         {not_started + "у файла нет права на запуск.", "    - Дать его: chmod +x scaner.exe"},
         1},
        {"a #! program not there",
         "#!/nonexistent/sh -e\nexit 0\n",
         0755,
         "-1. errno: 2",
         {not_started + "его первая строка", "    - #!/nonexistent/sh -e",
          "    - называет программу, которой нет."},
         2},
        {"Windows line ends",
         "#!/bin/sh\r\nexit 0\r\n",
         0755,
         "-1. errno: 2",
         {not_started + "его первая строка", "    - #!/bin/sh", windows[0], windows[1]},
         2},
        {"not a program",
         "exit 0\n",
         0755,
         "-1. errno: 1008",
         {not_started + "это не программа.",
          "    - Скрипту нужна первая строка #!, например #!/bin/sh"},
         1},
        {"env and Windows line ends",
         "#!/usr/bin/env sh\r\nexit 0\r\n",
         0755,
         "127",
         {shell127[0], shell127[1], "    - Первая строка scaner.exe", "    - #!/usr/bin/env sh",
          windows[0], windows[1]},
         1},
        {"a shell's 127", "#!/bin/sh\nno-such-command-here\n", 0755, "127", shell127, 1},
        {"a shell's 126",
         "#!/bin/sh\n./data\n",
         0755,
         "126",
         {"    - scaner.exe вернул код 126: так командный интерпретатор говорит,",
          "    - что программа найдена, но не запускается (нет права на",
          "    - запуск, chmod +x, или это не программа)."},
         1},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        WriteFakeTools({}, {}, {});
        WriteFile("scaner.exe", c.bytes, c.mode);
        WriteFile("data", "x\n", 0644);
        std::vector<int> keys = {PauseForChild};
        for (int i = 1; i < c.waits; ++i) keys.push_back('a');
        Compile(keys);
        int y = 1;
        while (y < 25 && Trim(Row(y)) != " Ошибка !!!") ++y;
        EXPECT_EQ(Trim(Row(y + 1)), " ErrorCode: " + c.code + ".") << c.what;
        EXPECT_EQ(Explanation(), c.explanation) << c.what;
        EXPECT_EQ(Trim(Row(y + 4 + int(c.explanation.size()))), " Компиляция невозможна.")
            << c.what;
        keys.push_back('b');
        auto& backend = Compile(keys);
        EXPECT_EQ(backend.keys_read, c.waits) << c.what;
        EXPECT_NE(Row(1).find("Ternok"), std::string::npos) << c.what;
    }
}

TEST(Compile, TemporaryFileThatCannotBeCreatedIs459) {
    {
        ScratchDir dir;
        WriteFakeTools({"", 0, "touch ran\n"}, {}, {});
        // A directory under the name cannot be replaced by a regular file. ProgText.tmp comes
        // before the first tool, so the marker "ran" must be missing, and ComFileName is still the
        // old one.
        mkdir("ProgText.tmp", 0755);
        Compile({}, [] { std::strcpy(ComFileName, "old.com"); });
        EXPECT_EQ(Trim(Row(5)), " ErrorCode: 459.");
        EXPECT_EQ(Trim(Row(6)), " Пояснение:");
        EXPECT_EQ(Trim(Row(8)), " Компиляция невозможна.");
        EXPECT_FALSE(FileExists("ran"));
        EXPECT_EQ(std::string(ComFileName), "old.com");
    }
    {
        ScratchDir dir;
        WriteFakeTools({}, {"", 0, "touch ran\n"}, {});
        // FileName.tmp is made between scaner and compiler, so this time scaner has run and left
        // its marker.
        mkdir("FileName.tmp", 0755);
        Compile({});
        EXPECT_EQ(Trim(Row(5)), " ErrorCode: 459.");
        EXPECT_TRUE(FileExists("ran"));
        EXPECT_EQ(std::string(ComFileName), "Zero.com"); // named before the file failed
    }
}

namespace {

// The temporary file a fault is for, and its descriptor once it is open.
const char* FaultyName;
// The name and the descriptor are globals because `inject` is a plain function pointer, and
// lambdas turned into one cannot capture. -1 means that no faulty file has been opened.
int FaultyFd = -1;

// A substring is enough, so a path with a directory or extra characters round the name matches
// too.
bool ForFaultyName(const char* path) { return std::strstr(path, FaultyName) != nullptr; }

// Opens for real and notes the descriptor, since write and close are given only a number and could
// not otherwise tell the faulty file from the rest.
int OpenNotingFaultyFd(const char* path, int flags, mode_t mode) {
    int fd = ::open(path, flags, mode);
    if (ForFaultyName(path)) FaultyFd = fd;
    return fd;
}

} // namespace

// A temporary file that cannot be put in place, at whichever step, is 459:
// the next tool does not run, the name holds what it held, and no
// temporary file is left beside it.
TEST(Compile, TemporaryFileThatFailsIs459AndLeavesNothingBehind) {
    struct Fault {
        const char* what;
        void (*inject)();
        std::string old = ""; // where the name's old bytes are, after the name
    } faults[] = {
        {"a directory under the name",
         [] {
             std::remove(FaultyName);
             mkdir(FaultyName, 0755);
             MakeFile(std::string(FaultyName) + "/in it", "old");
         },
         "/in it"},
        {"open",
         [] {
             Files.open = [](const char* path, int flags, mode_t mode) {
                 return ForFaultyName(path) ? (errno = EACCES, -1) : ::open(path, flags, mode);
             };
         }},
        {"write",
         [] {
             Files.open = OpenNotingFaultyFd;
             Files.write = [](int fd, const void* b, size_t n) -> ssize_t {
                 if (fd != FaultyFd) return ::write(fd, b, n);
                 // The disk full after a part.
                 if (::write(fd, b, n < 3 ? n : 3) < 0) return -1;
                 return errno = ENOSPC, -1;
             };
         }},
        {"close",
         [] {
             Files.open = OpenNotingFaultyFd;
             Files.close = [](int fd) {
                 int done = ::close(fd);
                 return fd == FaultyFd ? (errno = EIO, -1) : done;
             };
         }},
        {"rename",
         [] {
             Files.rename = [](const char* from, const char* to) {
                 return ForFaultyName(to) ? (errno = EXDEV, -1) : ::rename(from, to);
             };
         }},
    };
    struct Name {
        const char* name;
        int stage; // the tool that would come next
    } names[] = {{"ProgText.tmp", 0}, {"FileName.tmp", 2}};
    for (const Name& n : names) {
        for (const Fault& f : faults) {
            std::string where = std::string(n.name) + ", " + f.what;
            ScratchDir dir;
            FakeTool tools[3] = {};
            tools[n.stage].before = "touch ran\n";
            WriteFakeTools(tools[0], tools[1], tools[2]);
            FaultyName = n.name;
            FaultyFd = -1;
            MakeFile(n.name, "old");
            Compile({}, [&] {
                SetGrid(0, 0, "begin");
                f.inject();
            });
            ResetFileOps();
            EXPECT_EQ(Trim(Row(5)), " ErrorCode: 459.") << where;
            EXPECT_FALSE(FileExists("ran")) << where;
            EXPECT_EQ(HiddenNames(), std::vector<std::string>{}) << where;
            EXPECT_EQ(FileBytes(n.name + f.old), "old") << where;
        }
    }
}

TEST(Compile, ExecutableNameChangesOnlyOnceNamed) {
    struct Case {
        int stage;
        const char* com;
    } cases[] = {{0, "old.com"}, {1, "old.com"}, {2, "Zero.com"}};
    for (auto c : cases) {
        ScratchDir dir;
        FakeTool tools[3] = {};
        tools[c.stage].status = 250;
        WriteFakeTools(tools[0], tools[1], tools[2]);
        // The keys carry the run past the failure screen, so that CoMo can be seen back at 0. Only
        // a failure in stage 2 comes after the naming, hence "Zero.com" there alone.
        Compile({PauseForChild, 'a', 'b'}, [] { std::strcpy(ComFileName, "old.com"); });
        EXPECT_EQ(std::string(ComFileName), c.com) << c.stage;
        EXPECT_EQ(CoMo, 0);
    }
}

// ---- The pipeline alone ----------------------------------------------------------

// Another command may run the tools up to any stage: those after it never
// start, and the first failure comes back with its file named, as Compile
// would report it.
TEST(Pipeline, RunsTheStagesUpToTheOneAsked) {
    struct Case {
        Stage last;
        int scaner_status;
        const char* ran;
        int16_t code;
        const char* named;
    } cases[] = {
        {Stage::Preprocess, 0, "preproc.exe\n", 0, ""},
        {Stage::Scan, 0, "preproc.exe\nscaner.exe\n", 0, ""},
        {Stage::Compile, 0, "preproc.exe\nscaner.exe\ncompiler.exe\n", 0, ""},
        {Stage::Scan, 201, "preproc.exe\nscaner.exe\n", 201, "Phase01.tmp"},
        {Stage::Compile, 3, "preproc.exe\nscaner.exe\n", 3, ""},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string note = "echo \"$0\" | sed 's|.*/||' >>ran.txt\n";
        WriteFakeTools({"", 0, note}, {"", c.scaner_status, note}, {"", 0, note});
        int16_t code = -2;
        RunWithKeys({}, [&] {
            FillGridWithSpaces();
            WorkFileName[0] = '\0';
            ToolEnd failed;
            code = RunTools(c.last, failed);
        });
        EXPECT_EQ(code, c.code) << int(c.last);
        EXPECT_EQ(FileBytes("ran.txt"), c.ran) << int(c.last);
        EXPECT_EQ(std::string(WorkFileName), c.named) << int(c.last);
        EXPECT_EQ(FileExists("FileName.tmp"), c.ran == std::string(cases[2].ran)) << int(c.last);
    }
}
