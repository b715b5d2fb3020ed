#include "compiler/source_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "common/diag.h"
#include "common/files.h"

namespace ternok::tools {

namespace {

// The last line of the debugger's text, after the rows: what tells the
// compiler's file from a student's of the same name. The debugger's `list`
// shows it after the program, as a comment.
constexpr std::string_view Mark =
    "{ текст для отладчика: его пишет compiler.exe при каждой компиляции }";
// Longer than any text the compiler writes.
constexpr size_t DebugTextLimit = 128 * 1024;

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

std::vector<std::string> SourceRows(const std::vector<std::string>& typed) {
    std::vector<std::string> out;
    out.reserve(typed.size());
    // Blanks stay blanks in UTF-8, so the trailing ones go first.
    for (std::string_view row : typed)
        out.push_back(Cp866ToUtf8(row.substr(0, row.find_last_not_of(' ') + 1)));
    return out;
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
