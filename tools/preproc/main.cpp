// preproc.exe: "ProgText.tmp" -> "Phase01.tmp".
//
// Phase01.tmp holds one line per row of the program text, each ended by LF,
// with comments blanked out, Latin letters in lower case and trailing blanks
// removed; line N of it is row N of the text, column for column.
#include "common/diag.h"
#include "common/files.h"
#include "common/status.h"
#include "preproc/preproc.h"

using namespace ternok::tools;

namespace {

constexpr const char* kInput = "ProgText.tmp";
constexpr const char* kOutput = "Phase01.tmp";
// Far more than the 108 records of 80 bytes, so that a slightly malformed file
// is still judged by its rows.
constexpr size_t kInputLimit = 64 * 1024;

std::vector<std::string> ReadRows() {
    std::string data = ReadInputOrFail(kInput, kInputLimit);
    std::vector<std::string> rows;
    switch (SplitRecords(data, rows)) {
    case SplitError::kNone: return rows;
    case SplitError::kTooManyRows:
        Fail(kDoesNotFit, "Файл ProgText.tmp не помещается в буфер: более 108 строк.");
    case SplitError::kRowTooLong: break;
    }
    Fail(kDoesNotFit, "Файл ProgText.tmp не помещается в буфер: строка " +
                          std::to_string(rows.size() + 1) + " длиннее 78 символов.");
}

} // namespace

int main() {
    std::vector<std::string> rows = ReadRows();
    std::vector<std::string> original = rows;
    if (auto open = BlankComments(rows))
        FailAt(kOpenComment, original, *open, "комментарий { не закрыт");
    FoldAndTrim(rows);
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    WriteOutputOrFail(kOutput, out, DefaultFileMode(), kOutput);
    return 0;
}
