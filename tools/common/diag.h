// Diagnostics of the translator tools: at most two short lines of UTF-8 on
// standard output, then exit with the status code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ternok::tools {

// A place in the program text, 1-based.
struct Place {
    int line = 1;
    int col = 1;
};

std::string Cp866ToUtf8(std::string_view bytes);

// Display width of UTF-8 text in terminal columns (one per code point).
int Utf8Width(std::string_view text);

// "Строка L, столбец C: <the line>" and below it a caret under the column
// with `what` beside it; the line is cut to a window around the column so
// that both lines stay under 80 columns. `lines` are CP866 bytes.
std::string FormatAt(const std::vector<std::string>& lines, Place at, std::string_view what);

[[noreturn]] void FailAt(int code, const std::vector<std::string>& lines, Place at,
                         std::string_view what);

// A CP866 file name as a message shows it: UTF-8, control bytes as '?',
// cut with "..." to at most `columns` columns.
std::string NameForMessage(std::string_view cp866, int columns);

// A failure without a place in the text, such as a file that cannot be opened.
[[noreturn]] void Fail(int code, std::string_view message);

} // namespace ternok::tools
