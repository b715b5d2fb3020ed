#include "report/start_words.h"

#include <string_view>

#include "shared/cp866.h"

namespace ternok {

namespace {

// ---- Lines ---------------------------------------------------------------------

constexpr std::string_view Indent = "\n    - ";

// Each line holds "    - " and its text within 79 columns (one of 80 would
// take the row below too); a tool's name, in some of them, has up to 12
// characters ("compiler.exe").
constexpr std::size_t LineWidth = 79 - 6;
constexpr std::size_t ToolWidth = 12;

// A line of two parts: a tool's name and the text after it, or a text
// that ends with the name.
std::string Line(std::string_view first, std::string_view second = "") {
    std::string line(Indent);
    line += first;
    line += second;
    return line;
}

// The file's own #! line as the screen can show it: bytes other than
// printable ASCII as '?', a line too long cut with "...".
std::string Shown(std::string_view line) {
    std::string shown;
    for (char c : line) shown += c >= ' ' && c <= '~' ? c : '?';
    if (shown.size() > LineWidth) {
        shown.resize(LineWidth - 3);
        shown += "...";
    }
    return shown;
}

// ---- The texts -----------------------------------------------------------------

constexpr const char* NotStarted = " не запускается: "_cp;
constexpr const char* NoExecuteBit = "у файла нет права на запуск."_cp;
constexpr const char* GiveIt = "Дать его: chmod +x "_cp;
constexpr const char* ItsFirstLine = "его первая строка"_cp;
constexpr const char* NamesMissing = "называет программу, которой нет."_cp;
constexpr const char* EndsInCR = "кончается символом CR: файл сохранён с концами строк Windows."_cp;
constexpr const char* RemoveCR = "Исправить: sed -i 's/\\r$//' "_cp;
constexpr const char* NotAProgram = "это не программа."_cp;
constexpr const char* NeedsScriptLine = "Скрипту нужна первая строка #!, например #!/bin/sh"_cp;
constexpr const char* FirstLineOf = "Первая строка "_cp;
constexpr const char* Returned127 = " вернул код 127: так командный интерпретатор или env"_cp;
constexpr const char* NotFound127 =
    "говорят, что не нашли программу, которую им велели запустить."_cp;
constexpr const char* Returned126 = " вернул код 126: так командный интерпретатор говорит,"_cp;
constexpr const char* NotRun126 = "что программа найдена, но не запускается (нет права на"_cp;
constexpr const char* Why126 = "запуск, chmod +x, или это не программа)."_cp;

constexpr bool Fits(std::string_view text, std::size_t room) { return text.size() <= room; }
static_assert(Fits(NoExecuteBit, LineWidth - ToolWidth - 17) &&
                  Fits(NotAProgram, LineWidth - ToolWidth - 17) &&
                  Fits(GiveIt, LineWidth - ToolWidth) && Fits(RemoveCR, LineWidth - ToolWidth) &&
                  Fits(ItsFirstLine, LineWidth - ToolWidth - 17) && Fits(NamesMissing, LineWidth) &&
                  Fits(EndsInCR, LineWidth) && Fits(NeedsScriptLine, LineWidth) &&
                  Fits(Returned127, LineWidth - ToolWidth) && Fits(NotFound127, LineWidth) &&
                  Fits(Returned126, LineWidth - ToolWidth) && Fits(NotRun126, LineWidth) &&
                  Fits(Why126, LineWidth),
              "a start failure's words are wider than an explanation line");

// The #! line and what is wrong with it: a program that is not there, or
// the CR of Windows line ends, which the system takes as part of the name.
void AddScriptLine(std::vector<std::string>& lines, const char* tool, const StartFailure& f) {
    lines.push_back(Line(Shown(f.line)));
    if (f.cause == StartCause::MissingInterpreter) {
        lines.push_back(Line(NamesMissing));
        return;
    }
    lines.push_back(Line(EndsInCR));
    lines.push_back(Line(RemoveCR, tool));
}

} // namespace

std::vector<std::string> StartFailureLines(const char* tool, const StartFailure& failure) {
    std::string not_started = Line(tool, NotStarted);
    switch (failure.cause) {
    case StartCause::Unknown: return {};
    case StartCause::NoExecuteBit: return {not_started + NoExecuteBit, Line(GiveIt, tool)};
    case StartCause::NotAProgram: return {not_started + NotAProgram, Line(NeedsScriptLine)};
    case StartCause::MissingInterpreter:
    case StartCause::WindowsLineEnds: {
        std::vector<std::string> lines = {not_started + ItsFirstLine};
        AddScriptLine(lines, tool, failure);
        return lines;
    }
    }
    return {};
}

std::vector<std::string> ShellStatusLines(const char* tool, int status,
                                          const StartFailure& failure) {
    std::vector<std::string> lines;
    if (status == 127) lines = {Line(tool, Returned127), Line(NotFound127)};
    if (status == 126) lines = {Line(tool, Returned126), Line(NotRun126), Line(Why126)};
    if (lines.empty() || failure.cause != StartCause::WindowsLineEnds) return lines;
    lines.push_back(Line(FirstLineOf, tool));
    AddScriptLine(lines, tool, failure);
    return lines;
}

} // namespace ternok
