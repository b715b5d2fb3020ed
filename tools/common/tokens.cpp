#include "common/tokens.h"

#include <charconv>

#include "common/diag.h"
#include "common/split.h"

namespace ternok::tools {

namespace {

// A switch without default: a kind without its word does not compile
// (-Wswitch), and no kind takes the word of the one beside it.
constexpr std::string_view WordOf(Kind kind) {
    switch (kind) {
    case Kind::Name: return "name";
    case Kind::Number: return "number";
    case Kind::Begin: return "begin";
    case Kind::End: return "end";
    case Kind::Output: return "output";
    case Kind::While: return "while";
    case Kind::Do: return "do";
    case Kind::Od: return "od";
    case Kind::If: return "if";
    case Kind::Then: return "then";
    case Kind::Else: return "else";
    case Kind::Fi: return "fi";
    case Kind::Assign: return ":=";
    case Kind::Colon: return ":";
    case Kind::Semicolon: return ";";
    case Kind::LParen: return "(";
    case Kind::RParen: return ")";
    case Kind::Plus: return "+";
    case Kind::Minus: return "-";
    case Kind::Star: return "*";
    case Kind::Slash: return "/";
    case Kind::Eq: return "=";
    case Kind::Ne: return "<>";
    case Kind::Lt: return "<";
    case Kind::Gt: return ">";
    case Kind::Le: return "<=";
    case Kind::Ge: return ">=";
    }
    return {};
}

// The kinds are numbered from 0 to LastKind; one added after it must move it.
constexpr int KindCount = static_cast<int>(LastKind) + 1;
static_assert(WordOf(static_cast<Kind>(KindCount)).empty(), "LastKind is not the last kind");

// Keyword lookup scans this range, so the keywords must stay contiguous in Kind, with these two at
// its ends.
constexpr Kind FirstKeyword = Kind::Begin;
constexpr Kind LastKeyword = Kind::Fi;

std::optional<Kind> KindOfWord(std::string_view word) {
    for (int k = 0; k < KindCount; ++k)
        if (WordOf(static_cast<Kind>(k)) == word) return static_cast<Kind>(k);
    return std::nullopt;
}

} // namespace

std::string_view KindWord(Kind kind) { return WordOf(kind); }

std::optional<Kind> KeywordKind(std::string_view name) {
    for (int k = static_cast<int>(FirstKeyword); k <= static_cast<int>(LastKeyword); ++k)
        if (WordOf(static_cast<Kind>(k)) == name) return static_cast<Kind>(k);
    return std::nullopt;
}

bool FitsInt64(std::string_view digits) {
    constexpr std::string_view Max = "9223372036854775807";
    size_t non_zero = digits.find_first_not_of('0');
    if (non_zero == std::string_view::npos) return true;
    digits.remove_prefix(non_zero);
    return digits.size() < Max.size() || (digits.size() == Max.size() && digits <= Max);
}

int TokenWidth(const Token& token) {
    if (token.kind == Kind::Name || token.kind == Kind::Number)
        return static_cast<int>(token.text.size());
    return static_cast<int>(KindWord(token.kind).size());
}

bool OpensOtherComment(const Token& first, const Token& second) {
    bool adjacent = first.line == second.line && first.col + TokenWidth(first) == second.col;
    bool slash =
        first.kind == Kind::Slash && (second.kind == Kind::Slash || second.kind == Kind::Star);
    bool bracket = first.kind == Kind::LParen && second.kind == Kind::Star;
    return adjacent && (slash || bracket);
}

std::string WriteTokenFile(const TokenFile& file) {
    std::string out = "ternok tokens\nlines " + std::to_string(file.lines.size()) + "\n";
    // The text is written without escaping, so a program line must not contain a newline itself.
    for (const std::string& line : file.lines) out += "|" + line + "\n";
    out += "tokens " + std::to_string(file.tokens.size()) + "\n";
    for (const Token& t : file.tokens) {
        out += std::to_string(t.line) + " " + std::to_string(t.col) + " ";
        out += KindWord(t.kind);
        if (!t.text.empty()) out += " " + t.text;
        out += "\n";
    }
    return out;
}

// ---- Reading ----

// A file that is not in the form says where it parts from it: a student's
// own scanner writes it, and the student is to find the line.

namespace {

constexpr int MaxCount = 100000; // far beyond what the scanner writes
constexpr int ShownColumns = 16; // of a line quoted in a fault
constexpr std::string_view TokenForm = "<строка> <столбец> <вид> [<текст>]";

// The lines of the file, numbered as they are taken, for the place of a
// fault; past the end nothing is taken, and the number is the line that
// should have followed.
class Lines {
  public:
    explicit Lines(std::string_view data) : data_(data) {}

    std::optional<std::string_view> Take() {
        ++number_;
        if (data_.empty()) return std::nullopt;
        return TakeUntil(data_, '\n');
    }
    std::optional<std::string_view> Peek() const {
        if (data_.empty()) return std::nullopt;
        return data_.substr(0, data_.find('\n'));
    }
    TokenFileFault Fault(std::string what) const { return {number_, std::move(what)}; }

  private:
    std::string_view data_;
    int number_ = 0;
};

// A line, or a field of one, as a fault quotes it.
std::string Quoted(std::string_view text) {
    if (text.empty()) return "пустая строка";
    std::string out = "«";
    out += NameForMessage(text, ShownColumns);
    out += "»";
    return out;
}

// The pieces of a fault's text, appended one by one (no "literal" +
// std::string, which GCC 12 at -O3 warns of falsely).
template <typename... Parts>
std::string Said(const Parts&... parts) {
    std::string out;
    ((out += parts), ...);
    return out;
}

std::string Number(long long n) { return std::to_string(n); }

// A decimal count as the file writes it; nothing for what is not a number
// that fits an int.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The count behind "lines " or "tokens ", or what is wrong with it.
std::variant<int, std::string> ParseCount(std::string_view text, std::string_view of) {
    auto value = ParseInt(text);
    if (value && *value >= 0 && *value <= MaxCount) return *value;
    return Said("число ", of, " ", Quoted(text), ": нужно от 0 до ", Number(MaxCount));
}

// A number as the scanner writes it: decimal digits, no sign.
bool IsNumberText(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsLowerLatin(char c) { return c >= 'a' && c <= 'z'; }

// A name as the scanner writes it: a lower-case Latin letter, then such
// letters, digits or '_', and not a keyword.
std::string NameFault(std::string_view text) {
    if (KeywordKind(text)) return Said(text, " - ключевое слово: его вид ", text, ", а не name");
    if (!IsLowerLatin(text[0])) return Said("имя ", Quoted(text), " начинается не с буквы a-z");
    if (text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string_view::npos)
        return Said("в имени ", Quoted(text), " не только a-z, 0-9 и _");
    return {};
}

std::string UnknownKind(std::string_view word) {
    std::string lower(word);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower != word && KindOfWord(lower)) return Said("вид лексемы ", word, " пишется ", lower);
    return Said("вид лексемы ", Quoted(word), " неизвестен: name, number, begin, ...");
}

// What follows the kind: the text of a name or a number, nothing else.
std::string TextFault(Kind kind, std::string_view word, std::string_view text) {
    bool has_text = kind == Kind::Name || kind == Kind::Number;
    if (has_text && text.empty())
        return Said("у лексемы ", word, " нет текста: <строка> <столбец> ", word, " <текст>");
    if (!has_text && !text.empty())
        return Said("лексеме ", word, " текст не нужен, а здесь ", Quoted(text));
    if (text.find(' ') != std::string_view::npos)
        return Said("в тексте лексемы пробел: ", Quoted(text));
    if (kind == Kind::Number && !IsNumberText(text))
        return Said("число ", Quoted(text), " не из одних цифр");
    if (kind == Kind::Number && !FitsInt64(text))
        return Said("число ", Quoted(text), " больше 9223372036854775807");
    if (kind == Kind::Name) return NameFault(text);
    return {};
}

// The row and the column: a place on a line of the text, where the whole
// token lies (the scanner found it there).
std::string PlaceFault(const Token& t, const std::vector<std::string>& lines) {
    int count = static_cast<int>(lines.size());
    // A scanner that counts from 0, as its own language indexes arrays.
    if (t.line == 0) return "у лексемы строка 0, а строки считаются с 1";
    if (t.col == 0) return "у лексемы столбец 0, а столбцы считаются с 1";
    if (count == 0) return Said("у лексемы строка ", Number(t.line), ", а строк текста нет");
    if (t.line < 1 || t.line > count)
        return Said("у лексемы строка ", Number(t.line), ", а строки текста от 1 до ",
                    Number(count));
    if (t.col < 1 || t.col > 1000)
        return Said("у лексемы столбец ", Number(t.col), ": нужен от 1 до 1000");
    int last = t.col - 1 + TokenWidth(t);
    int room = static_cast<int>(lines[static_cast<size_t>(t.line - 1)].size());
    if (last <= room) return {};
    std::string where = last > t.col ? Said("в столбцах ", Number(t.col), "-", Number(last))
                                     : Said("в столбце ", Number(t.col));
    return Said("лексема ", where, ", а в строке ", Number(t.line), " текста знаков ",
                Number(room));
}

// "<line> <col> <kind> [<text>]": the token, or what is wrong with the line.
std::variant<Token, std::string> ParseToken(std::string_view line,
                                            const std::vector<std::string>& lines) {
    std::string_view row_text = TakeUntil(line, ' ');
    std::string_view col_text = TakeUntil(line, ' ');
    std::string_view word = TakeUntil(line, ' ');
    if (row_text.empty() || col_text.empty() || word.empty())
        return Said("нужна лексема ", TokenForm, " через один пробел");
    auto row = ParseInt(row_text);
    if (!row) return Said("номер строки ", Quoted(row_text), " не число");
    auto col = ParseInt(col_text);
    if (!col) return Said("столбец ", Quoted(col_text), " не число");
    auto kind = KindOfWord(word);
    if (!kind) return UnknownKind(word);
    std::string fault = TextFault(*kind, word, line);
    Token token{*kind, *row, *col, std::string(line)};
    if (fault.empty()) fault = PlaceFault(token, lines);
    if (!fault.empty()) return fault;
    return token;
}

// A line of the file's own (not one of the text behind '|') ends with LF
// alone; a CR before it is left from a line end of another system.
bool EndsWithCr(std::string_view line) { return line.ends_with('\r'); }
constexpr const char* CrFault = "в конце строки CR (код 13): строки кончаются только LF";

std::optional<TokenFileFault> ReadHead(Lines& in) {
    auto head = in.Take();
    if (!head) return in.Fault("файл пуст, а первой нужна строка ternok tokens");
    if (EndsWithCr(*head)) return in.Fault(CrFault);
    if (*head != "ternok tokens")
        return in.Fault(Said("нужна строка ternok tokens, а здесь ", Quoted(*head)));
    return std::nullopt;
}

// "lines N" or "tokens M": the count, or where it is wrong.
std::variant<int, TokenFileFault> ReadCount(Lines& in, std::string_view word, std::string_view of) {
    auto head = in.Take();
    if (!head) return in.Fault(Said("конец файла, а нужна строка ", word, " N"));
    if (EndsWithCr(*head)) return in.Fault(CrFault);
    if (!head->starts_with(word) || !head->substr(word.size()).starts_with(' '))
        return in.Fault(Said("нужна строка ", word, " N, а здесь ", Quoted(*head)));
    auto count = ParseCount(head->substr(word.size() + 1), of);
    if (auto* what = std::get_if<std::string>(&count)) return in.Fault(std::move(*what));
    return std::get<int>(count);
}

std::optional<TokenFileFault> ReadText(Lines& in, int count, std::vector<std::string>& out) {
    std::string header = Said("в заголовке lines ", Number(count));
    for (int i = 0; i < count; ++i) {
        auto line = in.Take();
        std::string got = Said("строк текста ", Number(i));
        if (!line) return in.Fault(Said("конец файла: ", got, ", а ", header));
        if (line->starts_with("tokens "))
            return in.Fault(Said("tokens раньше времени: ", got, ", а ", header));
        if (line->empty())
            return in.Fault("пустая строка: строка текста пишется за |, пустая - | один");
        if (!line->starts_with('|'))
            return in.Fault(Said("нужна строка текста за |, а здесь ", Quoted(*line)));
        out.emplace_back(line->substr(1));
    }
    if (auto next = in.Peek(); next && next->starts_with('|')) {
        in.Take();
        return in.Fault(Said("строк текста больше, чем ", header));
    }
    return std::nullopt;
}

std::optional<TokenFileFault> ReadTokenLines(Lines& in, int count, TokenFile& file) {
    std::string header = Said("в заголовке tokens ", Number(count));
    for (int i = 0; i < count; ++i) {
        auto line = in.Take();
        if (!line) return in.Fault(Said("конец файла: строк лексем ", Number(i), ", а ", header));
        if (EndsWithCr(*line)) return in.Fault(CrFault);
        if (line->empty()) return in.Fault(Said("пустая строка, а нужна лексема ", TokenForm));
        auto token = ParseToken(*line, file.lines);
        if (auto* what = std::get_if<std::string>(&token)) return in.Fault(std::move(*what));
        file.tokens.push_back(std::move(std::get<Token>(token)));
    }
    return std::nullopt;
}

// Nothing follows the last token line.
std::optional<TokenFileFault> ReadEnd(Lines& in, int count) {
    auto extra = in.Take();
    if (!extra) return std::nullopt;
    if (extra->empty())
        return in.Fault(count > 0 ? "пустая строка после последней лексемы"
                                  : "пустая строка после tokens 0");
    return in.Fault(Said("строк лексем больше, чем в заголовке tokens ", Number(count)));
}

} // namespace

std::variant<TokenFile, TokenFileFault> ParseTokenFile(std::string_view data) {
    TokenFile file;
    Lines in(data);
    if (auto fault = ReadHead(in)) return *fault;
    auto lines = ReadCount(in, "lines", "строк");
    if (auto* fault = std::get_if<TokenFileFault>(&lines)) return *fault;
    if (auto fault = ReadText(in, std::get<int>(lines), file.lines)) return *fault;
    auto tokens = ReadCount(in, "tokens", "лексем");
    if (auto* fault = std::get_if<TokenFileFault>(&tokens)) return *fault;
    if (auto fault = ReadTokenLines(in, std::get<int>(tokens), file)) return *fault;
    if (auto fault = ReadEnd(in, std::get<int>(tokens))) return *fault;
    return file;
}

} // namespace ternok::tools
