#include "common/diag.h"

#include "common/status.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ternok::tools {

// ---- CP866 ----

namespace {

// The upper half of CP866 that is not Cyrillic letters: box drawing and the
// last sixteen signs, one UTF-8 glyph per byte.
constexpr const char* kBoxes[48] = {"░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗",
                                    "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─", "┼", "╞", "╟",
                                    "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙",
                                    "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀"};
constexpr const char* kSigns[16] = {"Ё", "ё", "Є", "є", "Ї", "ї", "Ў", "ў",
                                    "°", "∙", "·", "√", "№", "¤", "■", "\u00a0"};

void AppendCodePoint(std::string& out, unsigned cp) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

} // namespace

std::string Cp866ToUtf8(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b < 32 || b == 127) {
            out += '?'; // a control byte would move the cursor on the screen
        } else if (b < 128) {
            out += static_cast<char>(b);
        } else if (b < 0xB0) {
            AppendCodePoint(out, 0x410 + (b - 0x80));
        } else if (b < 0xE0) {
            out += kBoxes[b - 0xB0];
        } else if (b < 0xF0) {
            AppendCodePoint(out, 0x440 + (b - 0xE0));
        } else {
            out += kSigns[b - 0xF0];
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

constexpr int kScreenWidth = 79; // the last column stays free, so nothing wraps

std::string Spaces(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

// The caret under column `pos` with the message beside it, on whichever side
// leaves room.
std::string CaretLine(int pos, std::string_view what) {
    int width = Utf8Width(what);
    if (pos + 2 + width <= kScreenWidth) return Spaces(pos) + "^ " + std::string(what);
    if (pos >= width + 1) return Spaces(pos - width - 1) + std::string(what) + " ^";
    return Spaces(pos) + "^";
}

} // namespace

std::string FormatAt(const std::vector<std::string>& lines, Place at, std::string_view what) {
    std::string head =
        "Строка " + std::to_string(at.line) + ", столбец " + std::to_string(at.col) + ": ";
    std::string_view text;
    if (at.line >= 1 && at.line <= static_cast<int>(lines.size())) text = lines[at.line - 1];
    int room = kScreenWidth - Utf8Width(head);
    int len = static_cast<int>(text.size());
    int col = std::max(at.col - 1, 0);
    // Window of `room` columns that holds the column, centred where possible.
    int start = std::clamp(col - room / 2, 0, std::max(len - room, 0));
    if (col - start > room - 1) start = col - (room - 1);
    std::string shown;
    if (start < len) {
        std::string_view part = text.substr(start, room);
        part.remove_suffix(part.size() - (part.find_last_not_of(' ') + 1));
        shown = Cp866ToUtf8(part);
    }
    int caret = Utf8Width(head) + (col - start);
    return head + shown + "\n" + CaretLine(caret, what) + "\n";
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
