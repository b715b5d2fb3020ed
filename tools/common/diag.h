// Diagnostics of the translator tools: a few short lines of UTF-8 on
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

// "Строка L, столбец C (в редакторе CCC:LLL):", the place as the message
// and as the editor's position indicator (column:row) name it.
std::string PlaceHead(Place at);

// A row of CP866 bytes as shown in `room` columns: trimmed, and when longer,
// cut to a window around the 0-based column with ◄ and ► where it is cut.
// `caret` is the column's place in the text shown.
struct ShownRow {
    std::string text; // UTF-8
    int caret;
};
ShownRow ShowRow(std::string_view row, int col, int room);

// The head, the row on a line of its own, and below it a caret under the
// column with `what` beside it (or on a line below, where there is no room
// beside it). Every line stays under 80 columns. `lines` are CP866 bytes.
std::string FormatAt(const std::vector<std::string>& lines, Place at, std::string_view what);

[[noreturn]] void FailAt(int code, const std::vector<std::string>& lines, Place at,
                         std::string_view what);

// A CP866 file name as a message shows it: UTF-8, control bytes as '?',
// cut with "..." to at most `columns` columns.
std::string NameForMessage(std::string_view cp866, int columns);

// A failure without a place in the text, such as a file that cannot be opened.
[[noreturn]] void Fail(int code, std::string_view message);

} // namespace ternok::tools
