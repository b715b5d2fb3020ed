// Run with small programs in place of the produced executable: the screen
// they print on, the closing lines after them, the keyboard they read, and
// the programs that would not end by themselves.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "fake_programs.h"
#include "harness.h"
#include "report/errors.h"
#include "shared/file_names.h"
#include "translate/run.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

const std::string Finished = Rep(" ", 23) + "Программа завершила свою работу.";
const std::string PressKey = Rep(" ", 28) + "Нажмите любую клавишу ...";
const std::string StoppedByEditor = Rep(" ", 23) + "Программа остановлена редактором (Ctrl+C).";

// The row of the closing line; 25 when there is none.
int FinishedRow() {
    int row = 1;
    while (row < 25 && Trim(Row(row)) != Finished) ++row;
    return row;
}

// Runs `program` as Zero.com, the name a Compile left, with `keys`.
ScriptedBackend& RunProgramFile(const std::string& program, std::vector<int> keys = {}) {
    WriteScript("Zero.com", program);
    RunWithKeys(std::move(keys), [] {
        std::strcpy(ComFileName, "Zero.com");
        PointRun();
    });
    return *static_cast<ScriptedBackend*>(con::attached());
}

} // namespace

TEST(Run, BeforeAnyCompileReportsCodeOneWithNoName) {
    ScratchDir dir;
    RunWithKeys({'a'}, PointRun);
    EXPECT_EQ(Trim(Row(4)), " ErrorCode: 1.");
    EXPECT_EQ(Trim(Row(8)), "    - Файл");
    EXPECT_EQ(Trim(Row(9)), "    -");
    EXPECT_EQ(Trim(Row(10)), "    - не найден ...");
    EXPECT_EQ(std::string(WorkFileName), "");
    RunWithKeys({'a', 0, 80}, PointRun);
    EXPECT_EQ(static_cast<ScriptedBackend*>(con::attached())->keys_read,
              3); // two waits, the second an extended key
    EXPECT_NE(Row(1).find("Ternok"), std::string::npos);
}

TEST(Run, MissingExecutableIsNamed) {
    ScratchDir dir;
    RunWithKeys({}, [] {
        std::strcpy(ComFileName, "gone.com");
        PointRun();
    });
    EXPECT_EQ(Trim(Row(9)), "    - gone.com");
    EXPECT_EQ(std::string(WorkFileName), "gone.com");
}

// A file that is there but cannot be started: its own errno, no name line,
// and one wait right after the explanation.
TEST(Run, AFileThatIsNoProgramIsCodeOneWithOneWait) {
    ScratchDir dir;
    WriteScript("Zero.com", "echo never\n");
    chmod("Zero.com", 0644);
    auto run = [] {
        std::strcpy(ComFileName, "Zero.com");
        PointRun();
    };
    RunWithKeys({}, run);
    EXPECT_EQ(Trim(Row(4)), " ErrorCode: 1.");
    EXPECT_EQ(Trim(Row(6)), "    - Невозможен запуск");
    EXPECT_EQ(Trim(Row(7)), "    - скомпилированного файла.");
    EXPECT_EQ(Trim(Row(8)), "");
    RunWithKeys({'a'}, run);
    EXPECT_NE(Row(1).find("Ternok"), std::string::npos); // the editor is back after one key
}

TEST(Run, ClosingLinesFollowWhatTheProgramPrinted) {
    struct Case {
        const char* program;
        int row; // of the first closing line
    } cases[] = {
        {"exit 0\n", 3},
        {"printf hello\n", 3},
        {"echo hello\n", 4},
        {"echo hello\nexit 5\n", 4}, // the exit status is not used
        {"printf 'a\\nb\\nc\\n'\n", 6},
    };
    for (auto c : cases) {
        ScratchDir dir;
        RunProgramFile(c.program);
        EXPECT_EQ(Trim(Row(c.row)), Finished) << c.program;
        EXPECT_EQ(Trim(Row(c.row + 1)), PressKey) << c.program;
        EXPECT_EQ(Fg(24, c.row), 14);
        EXPECT_EQ(At(29, c.row + 1).ch, 141); // the Cyrillic Н
    }
}

TEST(Run, ProgramOutputShowsOnTheClearedScreen) {
    ScratchDir dir;
    RunProgramFile("printf 'hello\\n\\033[31mКрасный\\033[0m обычный\\n'\n");
    EXPECT_EQ(Trim(Row(1)), "hello");
    EXPECT_EQ(Fg(1, 1), 15);
    EXPECT_EQ(Trim(Row(2)), "Красный обычный");
    EXPECT_EQ(At(1, 2).ch, 138); // К in CP866
    EXPECT_EQ(Fg(1, 2), 4);
    EXPECT_EQ(Fg(9, 2), 15); // after the reset the cells keep the screen's white
}

TEST(Run, CursorLeftOnTheLastRowScrollsTheClosingLinesIn) {
    ScratchDir dir;
    RunProgramFile("i=0; while [ $i -lt 30 ]; do echo line$i; i=$((i+1)); done\n");
    EXPECT_EQ(Trim(Row(21)), "line29");
    EXPECT_EQ(Trim(Row(23)), "");
    EXPECT_EQ(Trim(Row(24)), Finished);
    EXPECT_EQ(Trim(Row(25)), PressKey);
}

TEST(Run, ProgramReadsALineTypedAtTheKeyboard) {
    struct Case {
        std::vector<int> keys;
        const char* typed;
        const char* got;
    } cases[] = {
        {Keys("abc") + Enter, "abc", "got:abc"},
        {Keys("abx") + Backspace + 'c' + Enter, "abc", "got:abc"},
        {Keys(Cp866("Жук")) + Backspace + Enter, "Жу", "got:Жу"}, // a whole letter erased
    };
    for (auto& c : cases) {
        ScratchDir dir;
        auto& backend = RunProgramFile("read line; echo \"got:$line\"\n", c.keys + PauseForChild);
        EXPECT_EQ(Trim(Row(1)), c.typed); // the terminal's echo
        EXPECT_EQ(Trim(Row(2)), c.got);
        EXPECT_EQ(backend.keys_read, static_cast<int>(c.keys.size()));
    }
}

// While the program runs the terminal does not mark pastes, so a paste
// reaches it as the keys a terminal sends; the closing key wait has the
// marking back.
TEST(Run, PastesAreUnmarkedOnlyWhileTheProgramRuns) {
    ScratchDir dir;
    auto& backend = RunProgramFile("echo hi\n");
    EXPECT_EQ(backend.paste_switches, (std::vector<bool>{false, true}));
    EXPECT_TRUE(backend.pastes_separate);
}

TEST(Run, CtrlCInterruptsAProgramThatWouldNotEnd) {
    for (const char* program : {"echo start\nwhile :; do :; done\n", "yes flood\n"}) {
        ScratchDir dir;
        auto& backend = RunProgramFile(program, {WaitForOutput, 3, PauseForChild});
        EXPECT_EQ(backend.keys_read, 1) << program;
        int row = FinishedRow();
        EXPECT_EQ(Trim(Row(row + 1)), PressKey) << program;
        EXPECT_NE(Trim(Row(row - 2)), StoppedByEditor) << program; // it ended by itself
    }
}

// A program that ignores its interrupt, or stops itself, would hold Run for
// ever: a second Ctrl-C while it still runs, or one while it is stopped,
// kills its process group, and Run ends as ever, after a line that says so.
TEST(Run, CtrlCEndsAProgramThatHoldsRun) {
    // Each leaves a process of its own group behind, which must end too.
    const std::string behind = "sleep 60 &\necho $! >behind.pid\n";
    struct Case {
        const char* what;
        std::string program;
        std::vector<int> keys;
        int ctrl_cs; // of the keys
    } cases[] = {
        {"ignores its interrupt",
         "trap '' INT\n" + behind + "echo holding\nwhile :; do sleep 1; done\n",
         {WaitForOutput, 3, 3},
         2},
        {"stops itself",
         "trap '' INT\n" + behind +
             "(while ! grep -q 'T (stopped)' /proc/$$/status; do sleep 0.01; done\n"
             " echo stopped) &\nkill -STOP $$\n",
         {WaitForOutput, 3},
         1},
    };
    alarm(60); // a program that holds Run ends the test here
    for (const Case& c : cases) {
        ScratchDir dir;
        auto& backend = RunProgramFile(c.program, c.keys);
        EXPECT_EQ(backend.keys_read, c.ctrl_cs) << c.what;
        int row = FinishedRow();
        EXPECT_EQ(Trim(Row(row + 1)), PressKey) << c.what;
        // The closing lines as ever, and before them that the editor ended it.
        EXPECT_EQ(Trim(Row(row - 2)), StoppedByEditor) << c.what;
        EXPECT_EQ(Fg(24, row - 2), 14) << c.what;
        EXPECT_EQ(Trim(Row(row - 1)), "") << c.what;
        pid_t left = std::stoi(FileBytes("behind.pid"));
        EXPECT_TRUE(EndsSoon(left)) << c.what << ": a process of its group outlived Run";
    }
    alarm(0);
}

// A program from a student's own compiler may die of a fault: the closing
// lines come after the signal and what it most likely means, never alone,
// which would read as an ordinary end.
TEST(Run, AProgramASignalEndedIsSaidToHaveEndedSo) {
    const std::string by = Rep(" ", 23) + "Программа завершена сигналом ";
    struct Case {
        const char* program;
        std::string said;
        const char* meaning; // nullptr: none for that signal
    } cases[] = {
        {"echo x\nkill -SEGV $$\n", by + "11 (SIGSEGV):",
         "обращение к чужой памяти: неверный указатель или индекс вне массива."},
        {"kill -FPE $$\n",
         by + "8 (SIGFPE):", "ошибка в арифметике: деление на ноль или переполнение при делении."},
        {"kill -USR1 $$\n", by + "10 (SIGUSR1).", nullptr},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        RunProgramFile(c.program);
        int row = FinishedRow();
        ASSERT_LT(row, 25) << c.program;
        EXPECT_EQ(Trim(Row(row - 1)), "") << c.program;
        int said = c.meaning ? row - 3 : row - 2;
        EXPECT_EQ(Trim(Row(said)), c.said) << c.program;
        EXPECT_EQ(Fg(24, said), 14) << c.program;
        if (c.meaning) {
            std::string centred = Rep(" ", (80 - Cp866(c.meaning).size()) / 2) + c.meaning;
            EXPECT_EQ(Trim(Row(row - 2)), centred) << c.program;
        }
    }
}

// The cleared screen is shown as the program starts, also when it prints
// nothing: once then, once as it ends, once at the closing key wait.
TEST(Run, ASilentProgramRunsOnTheShownScreen) {
    ScratchDir dir;
    auto& backend = RunProgramFile("sleep 0.1\n");
    EXPECT_EQ(backend.presents, 3);
    EXPECT_EQ(Trim(Row(3)), Finished);
}

// With no descriptor left on its terminal the program may still open it
// again; what it then writes is read, so it never blocks on a full terminal.
TEST(Run, OutputAfterTheTerminalWasClosedIsStillRead) {
    ScratchDir dir;
    RunProgramFile("exec 0<&- 1>&- 2>&-\nsleep 0.1\n"
                   "yes hello | head -c 300000 >/dev/tty\necho done >/dev/tty\n");
    EXPECT_EQ(Trim(Row(21)), "done");
    EXPECT_EQ(Trim(Row(24)), Finished);
}

TEST(Run, FloodOfOutputEndsWithTheLastLinesOnScreen) {
    ScratchDir dir;
    RunProgramFile("yes 0123456789abcdef | head -n 200000\necho end\n");
    EXPECT_EQ(Trim(Row(1)), "0123456789abcdef");
    EXPECT_EQ(Trim(Row(20)), "0123456789abcdef");
    EXPECT_EQ(Trim(Row(21)), "end");
    EXPECT_EQ(Trim(Row(24)), Finished);
}

TEST(Run, BackgroundProcessHoldingTheTerminalDoesNotHangRun) {
    ScratchDir dir;
    RunProgramFile("(trap '' HUP; exec sleep 60) &\necho $! > bg.pid\necho done\n");
    EXPECT_EQ(Trim(Row(1)), "done");
    EXPECT_EQ(Trim(Row(4)), Finished);
    pid_t bg = std::stoi(FileBytes("bg.pid"));
    EXPECT_EQ(kill(bg, 0), 0); // still there, still holding the terminal
    kill(bg, SIGKILL);
}
