#include "compiler/source_text.h"

#include "common/diag.h"
#include "common/files.h"
#include "common/split.h"

namespace ternok::tools {

namespace {

constexpr const char* ProgramText = "ProgText.tmp";
constexpr size_t ProgramTextLimit = 64 * 1024;

// The rows as the preprocessor leaves them: comments blanked, letters in
// lower case, trailing blanks off.
std::vector<std::string> Folded(std::vector<std::string> rows) {
    bool in_comment = false;
    for (std::string& row : rows) {
        for (char& ch : row) {
            bool opens = !in_comment && ch == '{';
            if (in_comment || opens) {
                in_comment = !(in_comment && ch == '}');
                ch = ' ';
            } else if (ch >= 'A' && ch <= 'Z') {
                ch = static_cast<char>(ch - 'A' + 'a');
            }
        }
        row.erase(row.find_last_not_of(' ') + 1);
    }
    return rows;
}

std::vector<std::string> Utf8Rows(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    out.reserve(rows.size());
    // Blanks stay blanks in UTF-8, so the trailing ones go first.
    for (std::string_view row : rows)
        out.push_back(Cp866ToUtf8(row.substr(0, row.find_last_not_of(' ') + 1)));
    return out;
}

} // namespace

std::vector<std::string> SourceRows(const TokenFile& tokens) {
    std::string data;
    if (ReadWholeFile(ProgramText, ProgramTextLimit, data) != ReadResult::Ok)
        return Utf8Rows(tokens.lines);
    std::vector<std::string> rows;
    std::string_view rest = data;
    while (!rest.empty()) {
        std::string_view row = TakeUntil(rest, '\n');
        if (row.starts_with('\r')) row.remove_prefix(1);
        if (row.ends_with('\r')) row.remove_suffix(1);
        if (rest.empty() && row.empty()) break;
        rows.emplace_back(row);
    }
    while (rows.size() > tokens.lines.size() &&
           rows.back().find_first_not_of(' ') == std::string::npos)
        rows.pop_back();
    return Utf8Rows(Folded(rows) == tokens.lines ? rows : tokens.lines);
}

std::string SourceFileText(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

} // namespace ternok::tools
