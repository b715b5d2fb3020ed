// The error screen: header, code line, explanation with its key waits, the
// closing lines of a failed Compile, then the editor screen again.
#include "report/errors.h"

#include <cerrno>
#include <string>

#include "editor/screen.h"
#include "report/closing.h"
#include "report/signal_words.h"
#include "report/start_words.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "system/child_process.h"
#include "ui/console.h"

namespace ternok {

int16_t CoMo;

void ResetErrors() { CoMo = 0; }

// ---- Explanations ---------------------------------------------------------------

namespace {

// Stands in a table for the line that names WorkFileName.
const char* const NameLine = "\n    - %s";
const char* const PromptLine = "\n    - Нажмите любую клавишу ..."_cp;
const char* const NotFoundLines[] = {"\n    - Файл"_cp, NameLine, "\n    - не найден ..."_cp};
const char* const NoMemoryLine = "\n    - Hе хватает памяти ..."_cp;

// The codes whose explanation is a fixed set of lines followed by one key
// wait.
struct Explanation {
    int16_t code;
    const char* lines[4];
};

const Explanation Explanations[] = {
    {145, {"\n    - Число лексем более 500."_cp}},
    {201, {"\n    - Не открывается файл"_cp, NameLine, "\n    - для чтения."_cp, PromptLine}},
    {202,
     {"\n    - Открываемый файл"_cp, NameLine, "\n    - не помещается в буфер."_cp, PromptLine}},
    {203, {"\n    - Не открывается файл"_cp, NameLine, "\n    - для записи."_cp, PromptLine}},
    {245, {"\n    - Отсутствует begin."_cp}},
    {246, {"\n    - Отсутствует end."_cp}},
    {247, {"\n    - Программа не заканчивается на end."_cp}},
    {248, {"\n    - Невозможно открыть com.com"_cp}},
    {249, {"\n    - Отсутствует символ ;"_cp}},
    {250, {"\n    - Неверное присваивание."_cp}},
    {251, {"\n    - Отсутствует символ ( в output."_cp}},
    {252, {"\n    - Отсутствует символ ) в output."_cp}},
    {253, {"\n    - Отсутствует do в цикле while."_cp}},
    {254, {"\n    - Отсутствует od в цикле while."_cp}},
    {255, {"\n    - Отсутствует символ ) в выражении."_cp}},
    {256, {"\n    - Неверная операция сравнения."_cp}},
    {257, {"\n    - Отсутствует then."_cp}},
    {258, {"\n    - Отсутствует fi."_cp}},
};

void PrintLine(const char* line) {
    if (line == NameLine)
        con::printf(NameLine, WorkFileName);
    else
        con::printf("%s", line);
}

template <std::size_t N>
void PrintLines(const char* const (&lines)[N]) {
    for (const char* line : lines)
        if (line != nullptr) PrintLine(line);
}

// Read and Save hand over errno as open left it, which names a missing
// file by the same number.
static_assert(StartErrorNotFound == ENOENT);

// The start of a program failed, or a file could not be opened: only a
// file not found and not enough memory have an explanation.
bool Explained(int err) { return err == StartErrorNotFound || err == StartErrorNoMemory; }

void ExplainStartFailure(int err) {
    if (err == StartErrorNotFound) PrintLines(NotFoundLines);
    if (err == StartErrorNoMemory) PrintLine(NoMemoryLine);
}

// Run's report prompts for its key and then waits once more whatever errno
// was, so after the prompt it takes two keys.
void ExplainRunFailure(int err) {
    PrintLine("\n    - Невозможен запуск"_cp);
    PrintLine("\n    - скомпилированного файла."_cp);
    if (Explained(err)) {
        ExplainStartFailure(err);
        PrintLine(PromptLine);
        KeyWait();
    }
    KeyWait();
}

// A temporary file of Compile that cannot be had names the file only when
// it is the lock of the compile files: another editor's Compile in the same
// folder holds it (EWOULDBLOCK), or it cannot be made or taken.
void ExplainTemporaryFile(int err) {
    if (WorkFileName[0] == '\0') return;
    PrintLine(NotFoundLines[0]);
    PrintLine(NameLine);
    PrintLine(err == EWOULDBLOCK ? "\n    - занят другой компиляцией в этой папке."_cp
                                 : "\n    - недоступен."_cp);
}

// An explanation line of two parts, such as a tool's name and what it did:
// "\n    - scaner.exe завершился ...".
std::string ExplanationLine(const char* first, const std::string& rest) {
    std::string line = "\n    - ";
    line += first;
    line += rest;
    return line;
}

// A tool that a signal ended: which tool, which signal, and what it means.
// The reference tools never end so; a student's own does, and the code
// (128 + the signal) alone says nothing to a student.
void ExplainSignalEnd(const ToolEnd& tool) {
    const char* meaning = SignalMeaning(tool.end);
    std::string name = SignalName(tool.end.signal);
    std::string line = ExplanationLine(tool.tool, " завершился по сигналу "_cp);
    line += std::to_string(tool.end.signal);
    if (!name.empty()) {
        line += " (";
        line += name;
        line += ')';
    }
    line += meaning != nullptr ? ':' : '.';
    PrintLine(line.c_str());
    if (meaning == nullptr) return;
    PrintLine(ExplanationLine("", meaning).c_str());
}

// Statuses 1 to 3 are translation codes from the compiler alone; from the
// phases before it they are the end of a program that failed by itself.
void ExplainNotItsCode(const ToolEnd& tool, int16_t code) {
    std::string line = ExplanationLine(tool.tool, " завершился с кодом "_cp);
    line += std::to_string(code);
    line += ": это сбой самого "_cp;
    line += tool.tool;
    line += ',';
    PrintLine(line.c_str());
    PrintLine("\n    - а не ошибка в программе: так кончается, например, программа"_cp);
    PrintLine("\n    - на Python с необработанным исключением. Его вывод - выше."_cp);
}

// A phase that said it succeeded without writing its file would have the
// next one read the file of an earlier translation, or Run start an old
// program under the new name.
void ExplainUnwritten(const ToolEnd& tool) {
    PrintLine(ExplanationLine(tool.tool, " завершился с кодом 0, но не записал файл"_cp).c_str());
    PrintLine(NameLine);
    PrintLine("\n    - (старый, от прошлой компиляции, в дело не идёт)."_cp);
}

void ExplainToolEnd(const ToolEnd& tool, int16_t code) {
    if (tool.end.signal != 0) return ExplainSignalEnd(tool);
    if (tool.unwritten != nullptr) return ExplainUnwritten(tool);
    ExplainNotItsCode(tool, code);
}

bool ToldByTheTool(const ToolEnd& tool) {
    return tool.tool != nullptr &&
           (tool.end.signal != 0 || tool.unwritten != nullptr || tool.not_its_code);
}

void PrintAll(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) PrintLine(line.c_str());
}

// A tool that cannot be started: where its file shows why (no execute bit,
// a #! line naming what is not there, Windows line ends, not a program),
// that is said instead of the error number's lines, which for a file that
// is there would say it was not found. The waits stay those of errno.
void ExplainToolStart(int err, const ToolEnd& tool) {
    std::vector<std::string> lines;
    if (tool.tool != nullptr) lines = StartFailureLines(tool.tool, tool.start);
    if (lines.empty())
        ExplainStartFailure(err);
    else
        PrintAll(lines);
    if (Explained(err)) KeyWait();
}

void Explain(int16_t code, int err, const ToolEnd& tool) {
    if (ToldByTheTool(tool)) return ExplainToolEnd(tool, code);
    if (code == 1) return ExplainRunFailure(err);
    if (code == 459) return ExplainTemporaryFile(err);
    if (code == -1) return ExplainToolStart(err, tool);
    if (tool.tool != nullptr) PrintAll(ShellStatusLines(tool.tool, code, tool.start));
    for (const Explanation& e : Explanations)
        if (e.code == code) {
            PrintLines(e.lines);
            KeyWait();
            return;
        }
}

// ---- The report -----------------------------------------------------------------

// A report of its own clears the screen first; one below a command's screen
// goes on from where the cursor stands.
void Header(int16_t code, int err, bool below) {
    if (!below) {
        con::textbackground(Black);
        con::textcolor(LightBlue);
        con::clrscr();
    }
    con::textcolor(Red);
    con::printf("\n\n");
    con::cprintf("%s", " Ошибка !!! "_cp);
    con::printf("\n");
    if (code == -1)
        con::cprintf(" ErrorCode: %d. errno: %d.", code, err);
    else
        con::cprintf(" ErrorCode: %d.", code);
    con::textcolor(LightBlue);
    con::printf("\n");
    con::printf("%s", " Пояснение:"_cp);
}

void Report(int16_t code, int err, const Closing* closing, const ToolEnd& tool) {
    Header(code, err, closing != nullptr);
    Explain(code, err, tool);
    if (closing != nullptr) ShowClosing(*closing);
    CoMo = 0;
    showscreen();
}

} // namespace

std::vector<int16_t> ExplainedCodes() {
    std::vector<int16_t> codes;
    for (const Explanation& e : Explanations) codes.push_back(e.code);
    return codes;
}

// errno is the caller's failed start: nothing here may change it first.
void ErrorManager(int16_t ErrorCode) { Report(ErrorCode, errno, nullptr, {}); }

void ErrorManager(int16_t ErrorCode, const Closing& closing, const ToolEnd& tool) {
    Report(ErrorCode, errno, &closing, tool);
}

} // namespace ternok
