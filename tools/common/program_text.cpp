/*
 * Turns the raw program text into rows and applies the blanking and folding passes to them in
 * place. TypedRows repeats that whole chain on a copy to check that the file on disk still matches
 * what a later tool read.
 */
#include "common/program_text.h"

#include "common/files.h"
#include "common/split.h"
#include "common/status.h"

namespace ternok::tools {

SplitError SplitRecords(std::string_view file, std::vector<std::string>& rows) {
    while (!file.empty()) {
        std::string_view row = TakeUntil(file, '\n');
        if (row.starts_with('\r')) row.remove_prefix(1);
        if (row.ends_with('\r')) row.remove_suffix(1);
        if (file.empty() && row.empty()) break; // the CR that closes the last record
        if (static_cast<int>(row.size()) > RowWidth) return SplitError::RowTooLong;
        // Tested before the append, so 108 rows pass and a 109th fails, with the first 108 left in
        // `rows`.
        if (static_cast<int>(rows.size()) == MaxRows) return SplitError::TooManyRows;
        rows.emplace_back(row);
    }
    return SplitError::None;
}

std::optional<Place> BlankComments(std::vector<std::string>& rows) {
    std::optional<Place> open;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            char& ch = rows[r][c];
            if (!open && ch == '{') open = Place{static_cast<int>(r) + 1, static_cast<int>(c) + 1};
            if (!open) continue;
            // Read before `ch`, a reference into the row, is overwritten.
            bool closes = ch == '}';
            ch = ' ';
            if (closes) open.reset();
        }
    }
    return open;
}

void FoldAndTrim(std::vector<std::string>& rows) {
    for (std::string& row : rows) {
        for (char& ch : row)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        // For an all-blank row npos + 1 wraps to 0, so the whole row is erased.
        row.erase(row.find_last_not_of(' ') + 1);
    }
}

std::vector<std::string> TypedRows(const std::vector<std::string>& lines) {
    std::string data;
    std::vector<std::string> rows;
    if (ReadWholeFile(ProgramTextName, ProgramTextLimit, data) != ReadResult::Ok ||
        SplitRecords(data, rows) != SplitError::None)
        return lines;
    std::vector<std::string> folded = rows;
    if (BlankComments(folded)) return lines;
    // Must follow the blanking, so that blanks left by a trailing comment are trimmed too.
    FoldAndTrim(folded);
    return folded == lines ? rows : lines;
}

} // namespace ternok::tools
