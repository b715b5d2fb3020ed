/*
 * Picks the Russian advice shown for a character that has no place in the language. WhatLacks goes
 * from the particular to the general: fixed spellings and signs first, then comma and dot, which
 * need the neighbouring characters or the tokens so far, then UTF-8, Russian CP866 letters and a
 * general message with the code. OtherCommentAt works apart from it, on tokens alone. Nothing is
 * kept between calls, so each answer depends only on the arguments.
 */
#include "scaner/lacking.h"

#include "common/diag.h"
#include "common/status.h"
#include "scaner/utf8.h"

namespace ternok::tools {

namespace {

// ---- Signs ----

// The signs whose advice does not depend on what stands around them.
struct SignAdvice {
    char sign;
    std::string_view advice;
};

// Searched before the comma, dot and letter cases, so a sign entered here never gets advice that
// depends on its context.
constexpr SignAdvice Signs[] = {
    {'"', "строк нет: output печатает только числа"},
    {'\'', "строк нет: output печатает только числа"},
    {'&', "в условии одно сравнение: && и and нет"},
    {'|', "в условии одно сравнение: || и or нет"},
    {'[', "массивов нет, только простые переменные"},
    {']', "массивов нет, только простые переменные"},
    {'_', "имя начинается с латинской буквы"},
    {'}', "} без открывающей {"},
    {'^', NoPowerWhat},
};

constexpr std::string_view Fraction = "дробных чисел нет, только целые";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 3,5 or 3.5: a fraction written as in arithmetic.
bool BetweenDigits(std::string_view line, size_t pos) {
    // Both neighbours must touch the sign: "3,5" passes, "3, 5" does not. The bounds are tested
    // first, so a sign at either end of the line reads nothing outside it.
    return pos > 0 && pos + 1 < line.size() && IsDigit(line[pos - 1]) && IsDigit(line[pos + 1]);
}

// Whether the tokens so far leave the bracket of an output( open.
bool InsideOutput(const std::vector<Token>& before) {
    // Brackets closed to the right and not yet paired. After output((a+b) the walk back meets )
    // and counts 1, the inner ( takes it to 0, and the next ( is unpaired and follows output, so
    // the answer is true.
    int closed = 0;
    for (size_t i = before.size(); i-- > 0;) {
        if (before[i].kind == Kind::RParen) ++closed;
        if (before[i].kind != Kind::LParen) continue;
        if (closed > 0)
            --closed;
        else if (i > 0 && before[i - 1].kind == Kind::Output)
            return true;
    }
    return false;
}

std::string Comma(std::string_view line, size_t pos, const std::vector<Token>& before) {
    // Tested before the bracket, so output(3,5) is told about fractions, not about one value per
    // output.
    if (BetweenDigits(line, pos)) return std::string(Fraction);
    if (InsideOutput(before)) return "в output одно значение: output(a); output(b)";
    return "запятой в языке нет: операторы разделяет ;";
}

std::string Dot(std::string_view line, size_t pos, const std::vector<Token>& before) {
    if (!before.empty() && before.back().kind == Kind::End)
        return "программа кончается на end, точка не нужна";
    if (BetweenDigits(line, pos)) return std::string(Fraction);
    return "точки в языке нет";
}

// ---- Russian letters ----

// The Russian letters (CP866) that look like Latin ones in most fonts.
struct LookAlike {
    unsigned char russian;
    char latin;
};

constexpr LookAlike LookAlikes[] = {
    {0x80, 'A'}, {0x82, 'B'}, {0x85, 'E'}, {0x8A, 'K'}, {0x8C, 'M'}, {0x8D, 'H'}, {0x8E, 'O'},
    {0x90, 'P'}, {0x91, 'C'}, {0x92, 'T'}, {0x93, 'Y'}, {0x95, 'X'}, {0xA0, 'a'}, {0xA5, 'e'},
    {0xAE, 'o'}, {0xE0, 'p'}, {0xE1, 'c'}, {0xE3, 'y'}, {0xE5, 'x'},
};

// А to п, р to я, and Ё to ў.
bool IsRussianLetter(unsigned char b) { return (b >= 0x80 && b < 0xB0) || (b >= 0xE0 && b < 0xF8); }

std::string RussianLetter(unsigned char b) {
    std::string head = "русская буква " + Cp866ToUtf8(std::string(1, static_cast<char>(b))) +
                       " (код " + std::to_string(b) + ")";
    for (const LookAlike& l : LookAlikes)
        if (l.russian == b) return head + ", с виду как латинская " + std::string(1, l.latin);
    return head + ": имена пишутся латинскими буквами";
}

} // namespace

std::string WhatLacks(std::string_view line, size_t pos, int row,
                      const std::vector<Token>& before) {
    char c = line[pos];
    // Unsigned, so that bytes from 0x80 up compare and print as 128 to 255 even where char is
    // signed.
    auto b = static_cast<unsigned char>(c);
    if (line.substr(pos).starts_with("!=")) return "не равно пишется <>";
    if (c == '%') return std::string("знака % нет: ") + RemainderWhat;
    for (const SignAdvice& s : Signs)
        if (s.sign == c) return std::string(s.advice);
    if (c == ',') return Comma(line, pos, before);
    if (c == '.') return Dot(line, pos, before);
    // Must precede the CP866 test: a UTF-8 lead byte such as 0xE2 also lies in the range of
    // Russian letters.
    if (auto utf8 = Utf8Character(line, pos, row == 1 && pos == 0)) return *utf8;
    if (IsRussianLetter(b)) return RussianLetter(b);
    return "символа " + Cp866ToUtf8(line.substr(pos, 1)) + " (код " + std::to_string(b) +
           ") в языке нет";
}

std::optional<Place> OtherCommentAt(int row, const std::vector<Token>& before) {
    // Walks back from the last token and stops at the first one on another row, so the pair
    // nearest the end wins. The bound of 1 keeps i - 1 valid; fewer than two tokens give nullopt.
    for (size_t i = before.size(); i-- > 1 && before[i].line == row;)
        if (OpensOtherComment(before[i - 1], before[i])) return Place{row, before[i - 1].col};
    return std::nullopt;
}

} // namespace ternok::tools
