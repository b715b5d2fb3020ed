#include "common/diag.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/status.h"

namespace ternok::tools {

// ---- CP866 ----

namespace {

// The upper half of CP866 that is not Cyrillic letters: box drawing and the
// last sixteen signs, one UTF-8 glyph per byte.
constexpr const char* Boxes[48] = {"░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗",
                                   "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─", "┼", "╞", "╟",
                                   "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙",
                                   "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀"};
constexpr const char* Signs[16] = {"Ё", "ё", "Є", "є", "Ї", "ї", "Ў", "ў",
                                   "°", "∙", "·", "√", "№", "¤", "■", "\u00a0"};

void AppendCodePoint(std::string& out, unsigned cp) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

} // namespace

std::string Cp866ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        // A run of printable ASCII, which stays as it is, in one step.
        auto plain = std::find_if(bytes.begin(), bytes.end(),
                                  [](unsigned char b) { return b < 32 || b >= 127; });
        out.append(bytes.begin(), plain);
        bytes.remove_prefix(static_cast<size_t>(plain - bytes.begin()));
        if (bytes.empty()) break;
        unsigned char b = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
        if (b < 32 || b == 127) {
            out += '?'; // a control byte would move the cursor on the screen
        } else if (b < 128) {
            out += static_cast<char>(b);
        } else if (b < 0xB0) {
            AppendCodePoint(out, 0x410 + (b - 0x80));
        } else if (b < 0xE0) {
            out += Boxes[b - 0xB0];
        } else if (b < 0xF0) {
            AppendCodePoint(out, 0x440 + (b - 0xE0));
        } else {
            out += Signs[b - 0xF0];
        }
    }
    return out;
}

int Utf8Width(std::string_view text) {
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string NameForMessage(std::string_view cp866, int columns) {
    if (static_cast<int>(cp866.size()) <= columns) return Cp866ToUtf8(cp866);
    return Cp866ToUtf8(cp866.substr(0, static_cast<size_t>(std::max(columns - 3, 0)))) + "...";
}

// ---- Messages ----

namespace {

constexpr int ScreenWidth = 79; // the last column stays free, so nothing wraps
// Where a row shown cut goes on; the code page has both glyphs.
constexpr const char* CutLeft = "◄";
constexpr const char* CutRight = "►";

std::string Spaces(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

std::string Number3(int n) {
    std::string digits = std::to_string(n);
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// The caret under column `pos` with the message beside it, on whichever side
// leaves room; where neither does, the message goes on a line below.
std::string CaretLines(int pos, std::string_view what) {
    int width = Utf8Width(what);
    if (pos + 2 + width <= ScreenWidth) return Spaces(pos) + "^ " + std::string(what) + "\n";
    if (pos >= width + 1) return Spaces(pos - width - 1) + std::string(what) + " ^\n";
    return Spaces(pos) + "^\n" + std::string(what) + "\n";
}

} // namespace

std::string PlaceHead(Place at) {
    return "Строка " + std::to_string(at.line) + ", столбец " + std::to_string(at.col) +
           " (в редакторе " + Number3(at.col) + ":" + Number3(at.line) + "):";
}

ShownRow ShowRow(std::string_view row, int col, int room) {
    row.remove_suffix(row.size() - (row.find_last_not_of(' ') + 1));
    int len = static_cast<int>(row.size());
    col = std::max(col, 0);
    if (len <= room) return {Cp866ToUtf8(row), col};
    // A window of `room` columns around the column, with a mark at each end
    // that is cut; the column itself never falls on a mark.
    int start = std::clamp(col - room / 2, 0, len - room);
    if (start > 0 && col == start) --start;
    if (start + room < len && col == start + room - 1) ++start;
    std::string shown =
        Cp866ToUtf8(row.substr(static_cast<size_t>(start), static_cast<size_t>(room)));
    bool cut_left = start > 0, cut_right = start + room < len;
    // Each byte of the row is one column, and the marks replace one each.
    std::string out;
    int column = 0;
    for (size_t i = 0; i < shown.size();) {
        size_t n = 1;
        while (i + n < shown.size() && (shown[i + n] & 0xC0) == 0x80) ++n;
        if (column == 0 && cut_left)
            out += CutLeft;
        else if (column == room - 1 && cut_right)
            out += CutRight;
        else
            out += shown.substr(i, n);
        i += n;
        ++column;
    }
    return {out, col - start};
}

std::string FormatAt(const std::vector<std::string>& lines, Place at, std::string_view what) {
    std::string_view text;
    if (at.line >= 1 && at.line <= static_cast<int>(lines.size())) text = lines[at.line - 1];
    ShownRow row = ShowRow(text, at.col - 1, ScreenWidth);
    return PlaceHead(at) + "\n" + row.text + "\n" + CaretLines(row.caret, what);
}

// The screen's cursor stands after the environment's title when a tool
// starts, so a message begins on a line of its own.
void FailAt(int code, const std::vector<std::string>& lines, Place at, std::string_view what) {
    std::fputc('\n', stdout);
    std::fputs(FormatAt(lines, at, what).c_str(), stdout);
    std::exit(ExitStatusFor(code));
}

void Fail(int code, std::string_view message) {
    std::fputc('\n', stdout);
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    std::exit(ExitStatusFor(code));
}

} // namespace ternok::tools
