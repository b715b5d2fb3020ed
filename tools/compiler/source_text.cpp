#include "compiler/source_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "common/diag.h"
#include "common/files.h"
#include "common/split.h"

namespace ternok::tools {

namespace {

constexpr const char* ProgramText = "ProgText.tmp";
constexpr size_t ProgramTextLimit = 64 * 1024;

// The last line of the debugger's text, after the rows: what tells the
// compiler's file from a student's of the same name. The debugger's `list`
// shows it after the program, as a comment.
constexpr std::string_view Mark =
    "{ текст для отладчика: его пишет compiler.exe при каждой компиляции }";
// Longer than any text the compiler writes.
constexpr size_t DebugTextLimit = 128 * 1024;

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

// Nothing under the name, or a regular file that ends with the mark.
bool MayReplace(const std::string& name) {
    struct stat st {};
    if (lstat(name.c_str(), &st) != 0) return errno == ENOENT;
    std::string text;
    if (!S_ISREG(st.st_mode) || ReadWholeFile(name.c_str(), DebugTextLimit, text) != ReadResult::Ok)
        return false;
    return text.ends_with(std::string(Mark) + "\n");
}

// The folder the debugger finds a text named without one in: this one.
std::string CurrentDir() {
    std::string dir(4096, '\0');
    if (!getcwd(dir.data(), dir.size())) return ".";
    dir.resize(dir.find('\0'));
    return dir;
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

std::string DebugTextName(const std::string& executable) { return executable + ".txt"; }

SourceFile DebugSource(const std::string& text_name) {
    size_t slash = text_name.rfind('/');
    if (slash == std::string::npos) return {text_name, CurrentDir()};
    std::string dir = text_name.substr(0, slash == 0 ? 1 : slash);
    if (dir[0] != '/') dir = CurrentDir() + "/" + dir;
    return {text_name.substr(slash + 1), dir};
}

TextResult WriteDebugText(const std::string& name, const std::vector<std::string>& rows) {
    if (!MayReplace(name)) return TextResult::NotOurs;
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    text += std::string(Mark) + "\n";
    if (ReplaceFile(name, text, DefaultFileMode()) != WriteResult::Ok)
        return TextResult::CannotWrite;
    return TextResult::Written;
}

} // namespace ternok::tools
