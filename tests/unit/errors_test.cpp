// The error screen: its lines, colours and key waits, alone and below a
// Compile screen.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "report/errors.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "translate/compile.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

const std::string Prompt = "    - Нажмите любую клавишу ...";

// Runs one report with `keys` extended keys at hand (each satisfies one
// wait); returns -1 when it ran out of keys, 0 when the report ended.
int Report(int16_t code, int err, const char* name, int keys, bool compile = false,
           const ToolEnd& tool = {}) {
    std::vector<int> script;
    for (int i = 0; i < keys; ++i) script = script + Down(1);
    bool ended = false;
    RunWithKeys(script, [&] {
        std::strcpy(WorkFileName, name);
        if (compile) { // as Compile leaves the screen: cleared, a title, the cursor below
            con::textbackground(0);
            con::textcolor(9);
            con::clrscr();
            con::cprintf("%s", " Компиляция"_cp);
            CoMo = 1;
        }
        errno = err;
        if (compile)
            ErrorManager(code, CompileFailed, tool);
        else
            ErrorManager(code);
        ended = true;
    });
    return ended ? 0 : -1;
}

// The rows of the screen from `first` on, trailing blanks dropped, up to
// the last row that holds something.
std::vector<std::string> Rows(int first) {
    std::vector<std::string> rows;
    for (int y = first; y <= ScreenHeight; ++y) {
        std::string r = Row(y);
        r.erase(r.find_last_not_of(' ') + 1);
        rows.push_back(r);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

bool EditorScreenIsBack() { return Row(1).find(" Ternok ") != std::string::npos; }

struct Case {
    int16_t code;
    int err;
    const char* name;
    std::vector<std::string> explanation;
    int waits;
};

const Case Cases[] = {
    {1,
     2,
     "",
     {"    - Невозможен запуск", "    - скомпилированного файла.", "    - Файл", "    -",
      "    - не найден ...", Prompt},
     2},
    {1,
     8,
     "p.com",
     {"    - Невозможен запуск", "    - скомпилированного файла.", "    - Hе хватает памяти ...",
      Prompt},
     2},
    {1, 13, "p.com", {"    - Невозможен запуск", "    - скомпилированного файла."}, 1},
    {-1, 2, "preproc.exe", {"    - Файл", "    - preproc.exe", "    - не найден ..."}, 1},
    {-1, 8, "scaner.exe", {"    - Hе хватает памяти ..."}, 1},
    {-1, 13, "scaner.exe", {}, 0},
    {145, 0, "", {"    - Число лексем более 500."}, 1},
    {201, 0, "a.tnk", {"    - Не открывается файл", "    - a.tnk", "    - для чтения.", Prompt}, 1},
    {202,
     0,
     "b.tnk",
     {"    - Открываемый файл", "    - b.tnk", "    - не помещается в буфер.", Prompt},
     1},
    {203, 0, "c.tnk", {"    - Не открывается файл", "    - c.tnk", "    - для записи.", Prompt}, 1},
    {245, 0, "", {"    - Отсутствует begin."}, 1},
    {246, 0, "", {"    - Отсутствует end."}, 1},
    {247, 0, "", {"    - Программа не заканчивается на end."}, 1},
    {248, 0, "", {"    - Невозможно открыть com.com"}, 1},
    {249, 0, "", {"    - Отсутствует символ ;"}, 1},
    {250, 0, "", {"    - Неверное присваивание."}, 1},
    {251, 0, "", {"    - Отсутствует символ ( в output."}, 1},
    {252, 0, "", {"    - Отсутствует символ ) в output."}, 1},
    {253, 0, "", {"    - Отсутствует do в цикле while."}, 1},
    {254, 0, "", {"    - Отсутствует od в цикле while."}, 1},
    {255, 0, "", {"    - Отсутствует символ ) в выражении."}, 1},
    {256, 0, "", {"    - Неверная операция сравнения."}, 1},
    {257, 0, "", {"    - Отсутствует then."}, 1},
    {258, 0, "", {"    - Отсутствует fi."}, 1},
    {459, 0, "", {}, 0},
    {459,
     EWOULDBLOCK,
     "Compile.lock",
     {"    - Файл", "    - Compile.lock", "    - занят другой компиляцией в этой папке."},
     0},
    {459, EISDIR, "Compile.lock", {"    - Файл", "    - Compile.lock", "    - недоступен."}, 0},
    {7, 0, "", {}, 0},
};

std::string CodeLine(const Case& c) {
    std::string line = " ErrorCode: " + std::to_string(c.code) + ".";
    if (c.code == -1) line += " errno: " + std::to_string(c.err) + ".";
    return line;
}

} // namespace

// Each report is checked at its last wait (one key short: the report is
// still on the screen) and with all its keys (the editor screen is back).
TEST(ErrorManager, EveryCodeWithItsLinesAndKeyWaits) {
    for (const Case& c : Cases) {
        std::vector<std::string> expected = {"", "", " Ошибка !!!", CodeLine(c), " Пояснение:"};
        expected.insert(expected.end(), c.explanation.begin(), c.explanation.end());
        if (c.waits > 0) {
            EXPECT_EQ(Report(c.code, c.err, c.name, c.waits - 1), -1) << c.code;
            EXPECT_EQ(Rows(1), expected) << c.code << " errno " << c.err;
        }
        EXPECT_EQ(Report(c.code, c.err, c.name, c.waits), 0) << c.code << " errno " << c.err;
        EXPECT_TRUE(EditorScreenIsBack()) << c.code;
        EXPECT_EQ(CoMo, 0);
    }
}

TEST(ErrorManager, HeaderAndCodeInRedTheRestInLightBlue) {
    Report(201, 0, "a.tnk", 0);
    EXPECT_EQ(Fg(2, 3), 4);   // " Ошибка !!! "
    EXPECT_EQ(Fg(2, 4), 4);   // the code line
    EXPECT_EQ(Fg(2, 5), 9);   // " Пояснение:"
    EXPECT_EQ(Fg(7, 6), 9);   // an explanation line
    EXPECT_EQ(Fg(40, 20), 9); // the cleared screen
    for (int y : {3, 5, 9}) EXPECT_EQ(Bg(2, y), 0);
}

// Both texts start with a Latin H, unlike the prompt line of the
// explanations.
TEST(ErrorManager, TheTwoTextsWithALatinH) {
    Report(-1, 8, "", 0, true);
    EXPECT_EQ(At(7, 6).ch, 'H'); // "    - Hе хватает памяти ..."
    Report(245, 0, "", 1, true);
    std::vector<std::string> rows = Rows(1);
    ASSERT_EQ(rows.back(), " Hажмите любую клавишу ...");
    EXPECT_EQ(At(2, static_cast<int>(rows.size())).ch, 'H');
    Report(201, 0, "", 0);
    EXPECT_EQ(At(7, 9).ch, 141); // Cyrillic Н
}

TEST(ErrorManager, CompileModeGoesOnBelowTheCompileScreen) {
    EXPECT_EQ(Report(-1, 2, "preproc.exe", 0, true), -1);
    std::vector<std::string> explained = {
        " Компиляция", "",           " Ошибка !!!",       " ErrorCode: -1. errno: 2.",
        " Пояснение:", "    - Файл", "    - preproc.exe", "    - не найден ..."};
    EXPECT_EQ(Rows(1), explained); // the first wait comes before the closing lines
    EXPECT_EQ(Report(-1, 2, "preproc.exe", 1, true), -1);
    std::vector<std::string> closed = explained;
    closed.insert(closed.end(), {"", " Компиляция невозможна.", " Hажмите любую клавишу ..."});
    EXPECT_EQ(Rows(1), closed);
    EXPECT_EQ(Fg(2, 10), 4);
    EXPECT_EQ(Fg(2, 11), 4);
    EXPECT_EQ(CoMo, 1); // still waiting
    EXPECT_EQ(Report(-1, 2, "preproc.exe", 2, true), 0);
    EXPECT_EQ(CoMo, 0);
    EXPECT_TRUE(EditorScreenIsBack());
}

TEST(ErrorManager, CompileModeAddsOneWaitForTheClosingLines) {
    struct Mode {
        int16_t code;
        int err;
        int waits;
    } modes[] = {{-1, 2, 2},  {-1, 8, 2},  {-1, 13, 1}, {201, 0, 2}, {202, 0, 2},
                 {203, 0, 2}, {145, 0, 2}, {250, 0, 2}, {459, 0, 1}, {3, 0, 1}};
    for (auto m : modes) {
        EXPECT_EQ(Report(m.code, m.err, "x", m.waits - 1, true), -1) << m.code;
        EXPECT_EQ(Rows(1).back(), " Hажмите любую клавишу ...") << m.code;
        EXPECT_EQ(Report(m.code, m.err, "x", m.waits, true), 0) << m.code;
        EXPECT_EQ(CoMo, 0);
    }
}

// What a report ends with is its caller's to say, whatever CoMo holds: a
// command that runs tools closes with its own lines, and a report of its
// own has none.
TEST(ErrorManager, AReportClosesAsItsCallerSaysNotAsCoMoIs) {
    const Closing own{Red, " Сверка невозможна."_cp, " Hажмите любую клавишу ..."_cp};
    for (int16_t mode : {0, 1}) {
        RunWithKeys({}, [&] {
            con::textbackground(0);
            con::textcolor(9);
            con::clrscr();
            CoMo = mode;
            ErrorManager(459, own);
        });
        EXPECT_EQ(Rows(1).back(), " Hажмите любую клавишу ...") << mode;
        EXPECT_EQ(Rows(1).end()[-2], " Сверка невозможна.") << mode;
        RunWithKeys({}, [&] {
            std::strcpy(WorkFileName, "x.tnk");
            con::cprintf("%s", " Компиляция"_cp);
            CoMo = mode;
            ErrorManager(201);
        });
        EXPECT_EQ(Rows(1).front(), "") << mode; // cleared: the report stands alone
        EXPECT_EQ(Rows(1).back(), Prompt) << mode;
    }
}

// Below row 25 the whole screen scrolls; the report stops at its closing
// wait here, before the editor screen replaces it.
TEST(ErrorManager, AReportAtTheBottomScrollsTheScreen) {
    RunWithKeys(Down(1), [] {
        std::strcpy(WorkFileName, "t.tnk");
        con::textbackground(0);
        con::textcolor(9);
        con::clrscr();
        for (int i = 0; i < 22; ++i) con::printf("line %d\n", i);
        CoMo = 1;
        ErrorManager(203, CompileFailed);
    });
    EXPECT_EQ(Row(1, 1, 6), "line 9");
    EXPECT_EQ(Row(24, 1, 23), " Компиляция невозможна.");
    EXPECT_EQ(Row(25, 1, 26), " Hажмите любую клавишу ...");
    EXPECT_EQ(Fg(2, 25), 4);
}

// A tool that a signal ended (a student's own: the reference tools never
// end so) is named with the signal and what it means, where the code has
// no lines; an exit with the same number says nothing. The waits stay
// those of the code: one, for the closing lines.
TEST(ErrorManager, ASignalsEndNamesTheToolAndTheCause) {
    struct Case {
        const char* what;
        ToolEnd tool;
        std::vector<std::string> explanation;
    } cases[] = {
        {"a fault",
         {"scaner.exe", {139, SIGSEGV, false}},
         {"    - scaner.exe завершился по сигналу 11 (SIGSEGV):",
          "    - обращение к чужой памяти: неверный указатель или индекс вне массива."}},
        {"Ctrl-C",
         {"preproc.exe", {130, SIGINT, false}},
         {"    - preproc.exe завершился по сигналу 2 (SIGINT):", "    - прерывание (Ctrl+C)."}},
        {"the editor's kill",
         {"compiler.exe", {137, SIGKILL, true}},
         {"    - compiler.exe завершился по сигналу 9 (SIGKILL):",
          "    - его остановил редактор: сам по Ctrl+C он не завершился."}},
        {"a kill from outside",
         {"compiler.exe", {137, SIGKILL, false}},
         {"    - compiler.exe завершился по сигналу 9 (SIGKILL):",
          "    - его остановили извне (kill -9) или системе не хватило памяти."}},
        {"a signal with no words",
         {"scaner.exe", {138, SIGUSR1, false}},
         {"    - scaner.exe завершился по сигналу 10 (SIGUSR1)."}},
        {"a signal with no name",
         {"scaner.exe", {168, 40, false}},
         {"    - scaner.exe завершился по сигналу 40."}},
        {"an exit with that number", {"scaner.exe", {139, 0, false}}, {}},
        {"no tool", {nullptr, {139, SIGSEGV, false}}, {}},
    };
    for (const Case& c : cases) {
        int16_t code = static_cast<int16_t>(c.tool.end.status);
        EXPECT_EQ(Report(code, 0, "kept", 0, true, c.tool), -1) << c.what;
        std::vector<std::string> expected = {" Компиляция", "", " Ошибка !!!",
                                             " ErrorCode: " + std::to_string(code) + ".",
                                             " Пояснение:"};
        expected.insert(expected.end(), c.explanation.begin(), c.explanation.end());
        expected.insert(expected.end(),
                        {"", " Компиляция невозможна.", " Hажмите любую клавишу ..."});
        EXPECT_EQ(Rows(1), expected) << c.what;
        if (!c.explanation.empty()) {
            EXPECT_EQ(Fg(7, 6), 9) << c.what; // as every explanation
        }
        EXPECT_EQ(Report(code, 0, "kept", 1, true, c.tool), 0) << c.what;
        EXPECT_TRUE(EditorScreenIsBack()) << c.what;
    }
}

// A tool that cannot be started for a cause found in its file: the cause
// replaces the lines of errno, whose waits stay; the file's own #! line is
// shown within the row, its other bytes as '?'. A cause not found keeps
// the lines of errno.
TEST(ErrorManager, AStartFailureNamesTheToolAndTheCauseInItsFile) {
    const std::string long_line = "#!/" + std::string(90, 'p');
    struct Case {
        const char* what;
        int err;
        StartFailure start;
        std::vector<std::string> explanation;
        int waits;
    } cases[] = {
        {"a long #! line",
         2,
         MakeStartFailure(StartCause::MissingInterpreter, long_line),
         {"    - preproc.exe не запускается: его первая строка",
          "    - " + long_line.substr(0, 70) + "...", "    - называет программу, которой нет."},
         2},
        {"bytes not shown",
         2,
         MakeStartFailure(StartCause::WindowsLineEnds, "#!/usr/bin/p\xd1\x8bthon\t-u"),
         {"    - preproc.exe не запускается: его первая строка", "    - #!/usr/bin/p??thon?-u",
          "    - кончается символом CR: файл сохранён с концами строк Windows.",
          "    - Исправить: sed -i 's/\\r$//' preproc.exe"},
         2},
        {"no cause found", 2, {}, {"    - Файл", "    - preproc.exe", "    - не найден ..."}, 2},
        {"no cause for 13", 13, {}, {}, 1},
    };
    for (const Case& c : cases) {
        ToolEnd tool{"preproc.exe", {-1, 0, false}, false, nullptr, c.start};
        EXPECT_EQ(Report(-1, c.err, "preproc.exe", c.waits - 1, true, tool), -1) << c.what;
        std::vector<std::string> rows = Rows(6);
        rows.resize(rows.size() - 3); // the closing lines, at the last wait
        EXPECT_EQ(rows, c.explanation) << c.what;
        EXPECT_EQ(Report(-1, c.err, "preproc.exe", c.waits, true, tool), 0) << c.what;
        EXPECT_TRUE(EditorScreenIsBack()) << c.what;
    }
}
