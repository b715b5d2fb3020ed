// preproc.exe: "ProgText.tmp" -> "Phase01.tmp".
//
// Phase01.tmp holds one line per row of the program text, each ended by LF,
// with comments blanked out, Latin letters in lower case and trailing blanks
// removed; line N of it is row N of the text, column for column.
#include "common/arguments.h"
#include "common/diag.h"
#include "common/files.h"
#include "common/internal_error.h"
#include "common/program_text.h"
#include "common/status.h"

using namespace ternok::tools;

namespace {

constexpr const char* Output = "Phase01.tmp";

constexpr std::string_view Help =
    "preproc.exe: ProgText.tmp -> Phase01.tmp.\n"
    "Читает ProgText.tmp (текст программы: до 108 строк по 78 байт, за каждой\n"
    "LF и CR) и пишет Phase01.tmp: строку на строку текста, комментарии { }\n"
    "заменены пробелами, латинские буквы строчные, пробелы в конце убраны.\n"
    "\n"
    "  --help  эта справка\n"
    "\n"
    "Код завершения: 0 - Phase01.tmp записан; 201 - ProgText.tmp не читается;\n"
    "202 - в нём более 108 строк или строка длиннее 78; 203 - Phase01.tmp не\n"
    "записывается; 242 - комментарий не закрыт; 2 - неизвестный параметр\n"
    "(ничего не записано); 70 - внутренняя ошибка preproc.exe.\n";

std::vector<std::string> ReadRows() {
    std::string data = ReadInputOrFail(ProgramTextName, ProgramTextLimit);
    std::vector<std::string> rows;
    switch (SplitRecords(data, rows)) {
    case SplitError::None: return rows;
    case SplitError::TooManyRows:
        Fail(DoesNotFit, "Файл ProgText.tmp не помещается в буфер: более 108 строк.");
    case SplitError::RowTooLong: break;
    }
    Fail(DoesNotFit, "Файл ProgText.tmp не помещается в буфер: строка " +
                         std::to_string(rows.size() + 1) + " длиннее 78 символов.");
}

} // namespace

int Preprocess(int argc, char** argv) {
    ReadArguments(argc, argv, "preproc.exe", Help);
    std::vector<std::string> rows = ReadRows();
    std::vector<std::string> original = rows;
    if (auto open = BlankComments(rows))
        FailAt(OpenComment, original, *open, "комментарий { не закрыт");
    FoldAndTrim(rows);
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    WriteOutputOrFail(Output, out, DefaultFileMode(), Output);
    return 0;
}

int main(int argc, char** argv) { return RunTool("preproc.exe", Preprocess, argc, argv); }
