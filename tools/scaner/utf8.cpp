#include "scaner/utf8.h"

#include <cstdio>

namespace ternok::tools {

namespace {

// ---- Decoding ----

struct Decoded {
    unsigned code;
    size_t size;
};

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The bytes at line[pos] as one character, taken only where a row typed in
// CP866 cannot hold the same bytes: a lead byte C2 to DF (a box drawing)
// and one more byte; or three bytes whose second is a box drawing (B0 to
// BF), or E2 with 80 to 8B (U+2000 to U+22FF: spaces, dashes, quotes and
// signs), which would be т and a capital. A Russian word in CP866 such as
// "там" is three valid bytes of UTF-8 as well, so other three-byte
// characters and all four-byte ones are left to the CP866 reading.
std::optional<Decoded> Decode(std::string_view line, size_t pos) {
    auto at = [&](size_t i) { return static_cast<unsigned char>(line[pos + i]); };
    size_t left = line.size() - pos;
    unsigned char lead = at(0);
    if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && IsContinuation(at(1)))
        return Decoded{((lead & 0x1Fu) << 6) | (at(1) & 0x3Fu), 2};
    if ((lead & 0xF0) != 0xE0 || left < 3 || !IsContinuation(at(1)) || !IsContinuation(at(2)))
        return std::nullopt;
    bool box = at(1) >= 0xB0 && lead != 0xED; // ED B0 and on are halves of pairs
    bool signs = lead == 0xE2 && at(1) <= 0x8B;
    if (!box && !signs) return std::nullopt;
    return Decoded{((lead & 0x0Fu) << 12) | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu), 3};
}

// ---- Advice ----

constexpr std::string_view Elsewhere = "файл набран в другом редакторе, а нужен CP866";
constexpr std::string_view Minus = "минус пишется -";
constexpr std::string_view Space = "нужен обычный пробел";
constexpr std::string_view Invisible = "сотрите его";
constexpr std::string_view NoStrings = "строк в языке нет";

// The characters that a word processor or a web page puts for the ones the
// language has, each with what it stands for.
struct Utf8Sign {
    unsigned first, last;
    std::string_view name;
    std::string_view advice;
};

constexpr Utf8Sign Utf8Signs[] = {
    {0x00A0, 0x00A0, "неразрывный пробел", Space},
    {0x202F, 0x202F, "неразрывный пробел", Space},
    {0x2000, 0x200A, "особый пробел", Space},
    {0x200B, 0x200D, "невидимый знак", Invisible},
    {0xFEFF, 0xFEFF, "невидимый знак", Invisible},
    {0x2010, 0x2011, "дефис", Minus},
    {0x2012, 0x2015, "тире", Minus},
    {0x2212, 0x2212, "знак минуса", Minus},
    {0x00AB, 0x00AB, "кавычка", NoStrings},
    {0x00BB, 0x00BB, "кавычка", NoStrings},
    {0x2018, 0x201F, "кавычка", NoStrings},
    {0x00D7, 0x00D7, "знак умножения", "умножение пишется *"},
    {0x00F7, 0x00F7, "знак деления", "деление пишется /"},
};

bool IsCyrillic(unsigned code) { return code >= 0x400 && code < 0x460; }
bool IsRussian(unsigned code) {
    return (code >= 0x410 && code < 0x450) || code == 0x401 || code == 0x451;
}

// "(U+2013)"
std::string CodeName(unsigned code) {
    char text[16];
    std::snprintf(text, sizeof text, "(U+%04X)", code);
    return text;
}

std::string Said(std::string_view name, unsigned code, std::string_view advice) {
    std::string said(name);
    said += ' ';
    said += CodeName(code);
    said += " в UTF-8: ";
    said += advice;
    return said;
}

} // namespace

std::optional<std::string> Utf8Character(std::string_view line, size_t pos, bool text_start) {
    std::optional<Decoded> c = Decode(line, pos);
    if (!c) return std::nullopt;
    if (c->code == 0xFEFF && text_start) return "метка UTF-8 в начале файла: сохраните его в CP866";
    if (IsCyrillic(c->code)) {
        // The bytes are the letter in UTF-8, which the message is written in.
        std::string said(IsRussian(c->code) ? "русская буква " : "буква ");
        said += line.substr(pos, c->size);
        said += " в UTF-8: ";
        said += Elsewhere;
        return said;
    }
    for (const Utf8Sign& s : Utf8Signs)
        if (c->code >= s.first && c->code <= s.last) return Said(s.name, c->code, s.advice);
    return Said("знак", c->code, Elsewhere);
}

} // namespace ternok::tools
