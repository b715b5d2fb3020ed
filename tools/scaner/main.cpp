// scaner.exe: "Phase01.tmp" -> "Phase02.tmp" (the token file, common/tokens.h).
#include "common/arguments.h"
#include "common/diag.h"
#include "common/files.h"
#include "common/internal_error.h"
#include "common/program_text.h"
#include "common/split.h"
#include "common/status.h"
#include "common/tokens.h"
#include "scaner/scan.h"

using namespace ternok::tools;

namespace {

constexpr const char* Input = "Phase01.tmp";
constexpr const char* Output = "Phase02.tmp";
constexpr size_t InputLimit = 16 * 1024;

constexpr std::string_view Help =
    "scaner.exe: Phase01.tmp -> Phase02.tmp.\n"
    "Читает Phase01.tmp (строки, что пишет preproc.exe) и пишет Phase02.tmp:\n"
    "эти строки и лексемы программы, каждая со строкой и столбцом. Строку с\n"
    "ошибкой показывает, как её набрали, из ProgText.tmp, если он рядом.\n"
    "\n"
    "  --help  эта справка\n"
    "\n"
    "Код завершения: 0 - Phase02.tmp записан; 145 - лексем более 500;\n"
    "201 - Phase01.tmp не читается; 202 - он не в том виде, что пишет\n"
    "preproc.exe; 203 - Phase02.tmp не записывается; 240 - знак, с которого\n"
    "не начинается ни одна лексема; 241 - число больше 9223372036854775807;\n"
    "2 - неизвестный параметр (ничего не записано); 70 - внутренняя ошибка\n"
    "scaner.exe.\n";

// The lines that preproc.exe wrote: at most 108, none longer than a row.
std::vector<std::string> ReadLines() {
    std::string data = ReadInputOrFail(Input, InputLimit);
    std::vector<std::string> lines;
    std::string_view rest = data;
    while (!rest.empty()) {
        std::string_view line = TakeUntil(rest, '\n');
        // The count is tested before the append, so the list never grows past MaxRows, and a line
        // of exactly RowWidth bytes still passes. Fail is relied on not to return, or the line
        // that does not fit would be appended below.
        if (static_cast<int>(lines.size()) == MaxRows || static_cast<int>(line.size()) > RowWidth)
            Fail(DoesNotFit, "Файл Phase01.tmp не помещается в буфер.");
        // Stored as a string of its own, since `line` is a view into `data`, which is gone once
        // this function returns.
        lines.emplace_back(line);
    }
    return lines;
}

} // namespace

int ScanFile(int argc, char** argv) {
    ReadArguments(argc, argv, "scaner.exe", Help);
    TokenFile file;
    file.lines = ReadLines();
    ScanResult scanned = Scan(file.lines);
    // This branch has to come first, because the plain test below is true of such an error as
    // well. The row and column go into the text itself, as a place in Phase01.tmp, and no row of
    // the program is shown.
    if (scanned.error && scanned.error->of_file) {
        const ScanError& e = *scanned.error;
        std::string message = "Phase01.tmp, строка ";
        message += std::to_string(e.at.line);
        message += ", столбец ";
        message += std::to_string(e.at.col);
        message += ": ";
        message += e.what;
        Fail(e.code, message);
    }
    // Any other fault belongs to the program, so its place goes out together with the rows to show
    // it in.
    if (scanned.error)
        FailAt(scanned.error->code, TypedRows(file.lines), scanned.error->at, scanned.error->what);
    // Reached only when there was no error, so a token list cut short by a fault is not written to
    // Phase02.tmp.
    file.tokens = std::move(scanned.tokens);
    WriteOutputOrFail(Output, WriteTokenFile(file), DefaultFileMode(), Output);
    return 0;
}

int main(int argc, char** argv) { return RunTool("scaner.exe", ScanFile, argc, argv); }
