#include "compiler/parse.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "common/diag.h"
#include "common/status.h"
#include "compiler/habits.h"
#include "compiler/slips.h"

namespace ternok::tools {

namespace {

// ---- Constant folding ----

// Wrapping arithmetic, as the generated code does it.
int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }

ExprPtr Num(int64_t value) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Num;
    e->value = value;
    return e;
}

ExprPtr Neg(ExprPtr operand) {
    if (operand->kind == ExprKind::Num) return Num(Wrap(0 - static_cast<uint64_t>(operand->value)));
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Neg;
    e->lhs = std::move(operand);
    return e;
}

// `op` is the operator's token, whose place a division keeps for the
// message that names the row where it divided by zero.
ExprPtr Binary(ExprKind kind, const Token& op, ExprPtr lhs, ExprPtr rhs) {
    if (lhs->kind == ExprKind::Num && rhs->kind == ExprKind::Num) {
        uint64_t a = static_cast<uint64_t>(lhs->value), b = static_cast<uint64_t>(rhs->value);
        switch (kind) {
        case ExprKind::Add: return Num(Wrap(a + b));
        case ExprKind::Sub: return Num(Wrap(a - b));
        case ExprKind::Mul: return Num(Wrap(a * b));
        case ExprKind::Div:
            if (rhs->value == -1) return Num(Wrap(0 - a)); // INT64_MIN / -1 wraps
            if (rhs->value != 0) return Num(lhs->value / rhs->value);
            break; // division by zero stays for the run time to report
        default: break;
        }
    }
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->lhs = std::move(lhs);
    e->rhs = std::move(rhs);
    e->line = op.line;
    e->col = op.col;
    return e;
}

// ---- Parser ----

// Names are cut to this many columns where a message repeats them.
constexpr int ShownName = 12;

constexpr std::string_view OnlyInConditions = "сравнение пишется только в условии if и while";

bool IsOperand(Kind k) { return k == Kind::Name || k == Kind::Number || k == Kind::LParen; }

// A token that may end a value: what mod or div would stand after.
bool EndsOperand(Kind k) { return k == Kind::Name || k == Kind::Number || k == Kind::RParen; }

bool IsArithmetic(Kind k) {
    return k == Kind::Plus || k == Kind::Minus || k == Kind::Star || k == Kind::Slash;
}

bool AllOf(std::string_view text, std::string_view chars) {
    return !text.empty() && text.find_first_not_of(chars) == std::string_view::npos;
}

// A number in a notation the language lacks, which the scanner cuts into a
// number and a name: 0x1f, 0b101, 1e3, and 1e-3 (the name e, then a sign
// and digits, all adjacent).
bool IsOtherNotation(const Token& number, const Token& name, const Token* sign,
                     const Token* digits) {
    std::string_view n = name.text;
    if (number.text == "0" && n.size() > 1 && n[0] == 'x')
        return AllOf(n.substr(1), "0123456789abcdef");
    if (number.text == "0" && n.size() > 1 && n[0] == 'b') return AllOf(n.substr(1), "01");
    if (n == "e")
        return sign && digits && (sign->kind == Kind::Plus || sign->kind == Kind::Minus) &&
               digits->kind == Kind::Number && sign->line == name.line &&
               sign->col == name.col + 1 && digits->line == name.line &&
               digits->col == name.col + 2;
    return n[0] == 'e' && AllOf(n.substr(1), "0123456789");
}

bool IsCloser(Kind k) {
    return k == Kind::End || k == Kind::Od || k == Kind::Fi || k == Kind::Else;
}

// What a block ends with and how its faults are said.
struct BlockRule {
    std::vector<Kind> closers; // the last is the one a missing closer names
    int missing_code;
    std::string missing_what;
    std::string_view expected; // what may come after a statement
    std::string_view no_begin; // what a begin in it is told
    int CodeFor(Kind closer) const { return closer == closers.back() ? missing_code : NoSemicolon; }
};

// A habit of another language said at its own place, which may be a token
// before the one the parser stopped at (the first * of **).
struct Told {
    Place at;
    std::string what;
};

// "отсутствует od у while из строки 3, столбца 5": the place of the while
// or if, which tells the student which one is not closed.
std::string Unclosed(std::string_view closer, const Token& opener) {
    return "отсутствует " + std::string(closer) + " у " + std::string(KindWord(opener.kind)) +
           " из строки " + std::to_string(opener.line) + ", столбца " + std::to_string(opener.col);
}

struct Parser {
    Parser(const TokenFile& f, const std::vector<std::string>& r) : file(f), rows(r) {}

    const TokenFile& file;
    const std::vector<std::string>& rows; // as the messages show them
    size_t pos = 0;
    std::optional<Kind> in_condition; // while the left side of a condition is read
    std::optional<size_t> plain_fi;   // the fi of the last if closed without else
    Program program;
    std::map<std::string, int> var_index;

    const Token* Peek() const { return pos < file.tokens.size() ? &file.tokens[pos] : nullptr; }
    // The token `n` after the current one.
    const Token* Ahead(size_t n) const {
        return pos + n < file.tokens.size() ? &file.tokens[pos + n] : nullptr;
    }
    const Token* Next() const { return Ahead(1); }
    bool At(Kind k) const { return Peek() && Peek()->kind == k; }

    static Place PlaceOf(const Token& t) { return {t.line, t.col}; }

    // The current token, or just past the last one when the text has ended.
    Place Here() const {
        if (const Token* t = Peek()) return PlaceOf(*t);
        if (file.tokens.empty()) return {1, 1};
        const Token& last = file.tokens.back();
        return {last.line, last.col + TokenWidth(last)};
    }

    // Whether the column right after `t` lies past the row, where the
    // editor has no column to show.
    static bool EndsRow(const Token& t) { return t.col + TokenWidth(t) > RowWidth; }

    [[noreturn]] void Error(int code, std::string_view what) const {
        if (auto habit = Habit()) FailAt(NoOperand, rows, habit->at, habit->what);
        if (auto other = WrittenOtherwise()) FailAt(code, rows, other->at, other->what);
        if (Peek() || file.tokens.empty() || !EndsRow(file.tokens.back()))
            FailAt(code, rows, Here(), what);
        // The text ends with a token that fills its row: the row's end.
        const Token& last = file.tokens.back();
        std::string said = "в конце строки: ";
        said += what;
        FailAt(code, rows, {last.line, last.col + TokenWidth(last) - 1}, said);
    }

    // Faults of an expression that the parser meets wherever it expected
    // something else, and that are said as what they are: a number written
    // straight before a name, as in 2x (an operator left out, or a number in
    // another notation, 0x10 or 1e3), a ) that closes no (, and the power of
    // other languages (2 ** 3).
    std::optional<Told> Habit() const {
        const Token* t = Peek();
        if (!t) return std::nullopt;
        if (t->kind == Kind::RParen && OpenParens() == 0)
            return Told{PlaceOf(*t), ") без открывающей ("};
        if (pos == 0) return std::nullopt;
        const Token& before = file.tokens[pos - 1];
        bool adjacent = before.line == t->line && before.col + TokenWidth(before) == t->col;
        if (t->kind == Kind::Star && before.kind == Kind::Star && adjacent)
            return Told{PlaceOf(before), NoPowerWhat};
        if (t->kind != Kind::Name || before.kind != Kind::Number || !adjacent) return std::nullopt;
        if (IsOtherNotation(before, *t, Next(), Ahead(2)))
            return Told{PlaceOf(*t), "числа пишутся только десятичными цифрами, без 0x и e"};
        if (before.text.size() + t->text.size() > 12)
            return Told{PlaceOf(*t), "число и имя подряд: нужен знак операции"};
        return Told{PlaceOf(*t),
                    "число и имя подряд: нужен знак, " + before.text + " * " + t->text};
    }

    // What other languages write where the parser stopped, said with the
    // status of the place: a comment opened as they open one (// or /*, at
    // the token or the one before; the place is its opener), and an
    // operator word between two values (7 mod 2).
    std::optional<Told> WrittenOtherwise() const {
        const Token* t = Peek();
        if (!t) return std::nullopt;
        if (Next() && OpensOtherComment(*t, *Next())) return Told{PlaceOf(*t), CommentWhat};
        if (pos == 0) return std::nullopt;
        const Token& before = file.tokens[pos - 1];
        if (OpensOtherComment(before, *t)) return Told{PlaceOf(before), CommentWhat};
        if (auto other = t->kind == Kind::Name ? OtherOperator(t->text) : std::nullopt;
            other && EndsOperand(before.kind) && Next() && IsOperand(Next()->kind))
            return Told{PlaceOf(*t), *other};
        return std::nullopt;
    }

    // The brackets opened before the current token and not yet closed: the
    // parser has taken every token before it, each ( with its ).
    int OpenParens() const {
        int open = 0;
        for (size_t i = 0; i < pos; ++i)
            open += file.tokens[i].kind == Kind::LParen   ? 1
                    : file.tokens[i].kind == Kind::RParen ? -1
                                                          : 0;
        return open;
    }

    bool AtWord(std::string_view word) const { return At(Kind::Name) && Peek()->text == word; }

    // "and" or "or" where a condition should end: the language has neither,
    // and the condition is not a comparison as written.
    void NoConnective() const {
        if (AtWord("and") || AtWord("or"))
            Error(BadComparison, "в условии одно сравнение: and и or нет");
    }

    // A name that is a misspelt one of `keywords`, where one of them belongs.
    void NoSlip(std::initializer_list<Kind> keywords, int code) const {
        if (!At(Kind::Name)) return;
        if (auto keyword = SlipFor(Peek()->text, Next(), keywords))
            Error(code, SlipMessage(*keyword));
    }

    // Something that should follow the previous token is missing. When the
    // text goes on on a later line, the place is right after that token,
    // where the student has to type it; when that token fills its row, the
    // place is the next token, before which it can be typed.
    [[noreturn]] void Missing(int code, std::string_view what) const {
        const Token* t = Peek();
        if (!t || pos == 0 || file.tokens[pos - 1].line == t->line || Habit() ||
            WrittenOtherwise() || EndsRow(file.tokens[pos - 1]))
            Error(code, what);
        const Token& before = file.tokens[pos - 1];
        FailAt(code, rows, {before.line, before.col + TokenWidth(before)}, what);
    }

    void Expect(Kind k, int code, std::string_view what) {
        if (!At(k)) Missing(code, what);
        ++pos;
    }

    int Variable(const std::string& name) {
        auto [it, added] = var_index.try_emplace(name, static_cast<int>(program.vars.size()));
        if (added) program.vars.push_back(name);
        return it->second;
    }

    // primary = number | name | "(" expr ")"
    ExprPtr Primary() {
        const Token* t = Peek();
        if (t && IsKeyword(t->kind) && FollowsOperand(Next()))
            Error(NoOperand, KeywordAsName(t->kind));
        if (t && t->kind == Kind::Number) {
            int64_t value = 0;
            auto [end, ec] =
                std::from_chars(t->text.data(), t->text.data() + t->text.size(), value);
            if (ec != std::errc() || end != t->text.data() + t->text.size())
                Error(NumberTooLarge, "число больше 9223372036854775807");
            ++pos;
            return Num(value);
        }
        if (t && t->kind == Kind::Name) {
            ++pos;
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Var;
            e->var = Variable(t->text);
            e->line = t->line;
            e->col = t->col;
            return e;
        }
        if (t && t->kind == Kind::LParen) {
            ++pos;
            ExprPtr inner = Expression();
            if (in_condition && AtComparison())
                Error(BadComparison, in_condition == Kind::If
                                         ? "условие пишется без скобок: if a < b then"
                                         : "условие пишется без скобок: while a < b do");
            Expect(Kind::RParen, NoCloseParen, "отсутствует символ ) в выражении");
            return inner;
        }
        Missing(NoOperand, "ожидается число, имя или (");
    }

    // unary = "-" unary | primary
    ExprPtr Unary() {
        if (At(Kind::Plus) && Next() && IsOperand(Next()->kind))
            Error(NoOperand, "унарного плюса нет: пишут без +");
        if (!At(Kind::Minus)) return Primary();
        ++pos;
        return Neg(Unary());
    }

    // term = unary { ("*" | "/") unary }
    ExprPtr Term() {
        ExprPtr e = Unary();
        while (At(Kind::Star) || At(Kind::Slash)) {
            ExprKind kind = At(Kind::Star) ? ExprKind::Mul : ExprKind::Div;
            const Token& op = file.tokens[pos++];
            e = Binary(kind, op, std::move(e), Unary());
        }
        return e;
    }

    // expr = term { ("+" | "-") term }
    ExprPtr Expression() {
        ExprPtr e = Term();
        while (At(Kind::Plus) || At(Kind::Minus)) {
            ExprKind kind = At(Kind::Plus) ? ExprKind::Add : ExprKind::Sub;
            const Token& op = file.tokens[pos++];
            e = Binary(kind, op, std::move(e), Term());
        }
        return e;
    }

    bool AtComparison() const {
        for (Kind k : {Kind::Eq, Kind::Ne, Kind::Lt, Kind::Gt, Kind::Le, Kind::Ge})
            if (At(k)) return true;
        return false;
    }

    // cond = expr ("=" | "<>" | "<" | ">" | "<=" | ">=") expr
    // `keyword` is the if or the while it belongs to.
    Condition Cond(Kind keyword) {
        Condition c;
        size_t start = pos;
        in_condition = keyword;
        c.lhs = Expression();
        in_condition.reset();
        const Token* t = Peek();
        switch (t ? t->kind : Kind::Name) {
        case Kind::Eq: c.rel = Relation::Eq; break;
        case Kind::Ne: c.rel = Relation::Ne; break;
        case Kind::Lt: c.rel = Relation::Lt; break;
        case Kind::Gt: c.rel = Relation::Gt; break;
        case Kind::Le: c.rel = Relation::Le; break;
        case Kind::Ge: c.rel = Relation::Ge; break;
        default: NoComparison(keyword, start);
        }
        ++pos;
        if (c.rel == Relation::Eq && At(Kind::Eq))
            Error(NoOperand, "сравнение пишется одним знаком =");
        if (c.rel == Relation::Eq && At(Kind::Lt)) Error(NoOperand, "меньше или равно пишется <=");
        if (c.rel == Relation::Eq && At(Kind::Gt)) Error(NoOperand, "больше или равно пишется >=");
        c.rhs = Expression();
        return c;
    }

    // The left side of the condition of `keyword` read from token `start`
    // on, and no comparison after it: a connective, a not or a value alone
    // (if x then) of another language, or a comparison written wrong.
    [[noreturn]] void NoComparison(Kind keyword, size_t start) const {
        NoConnective();
        const Token& first = file.tokens[start];
        if (pos == start + 1 && first.kind == Kind::Name && first.text == "not" && Peek() &&
            IsOperand(Peek()->kind))
            FailAt(BadComparison, rows, PlaceOf(first),
                   "not в языке нет: вместо not a = b пишут a <> b");
        if (!At(keyword == Kind::If ? Kind::Then : Kind::Do))
            Error(BadComparison, "неверная операция сравнения");
        if (pos != start + 1 || first.kind != Kind::Name)
            Error(BadComparison, "в условии нужно сравнение: =, <>, <, >, <= или >=");
        std::string said = "в условии нужно сравнение: ";
        said += keyword == Kind::If ? "if " : "while ";
        said += NameForMessage(first.text, ShownName);
        said += keyword == Kind::If ? " <> 0 then" : " <> 0 do";
        Error(BadComparison, said);
    }

    // block = stmt { ";" stmt }
    // It ends at one of its closers; the end of the text or another block's
    // closer means this block's closer is missing. Anything else after a
    // statement is 249, said as what may come there.
    std::vector<Stmt> Block(const BlockRule& rule) {
        std::vector<Stmt> body;
        for (;;) {
            StatementStart(rule);
            Statement(body);
            if (At(Kind::Semicolon)) {
                ++pos;
                continue;
            }
            for (Kind k : rule.closers)
                if (At(k)) return body;
            NoClosingSlip(rule);
            NoElseAfterFi(rule);
            if (!Peek() || IsCloser(Peek()->kind)) Error(rule.missing_code, rule.missing_what);
            NoHabitAfter(body.back());
            Missing(NoSemicolon, rule.expected);
        }
    }

    static bool Closes(const BlockRule& rule, Kind closer) {
        return std::find(rule.closers.begin(), rule.closers.end(), closer) != rule.closers.end();
    }

    // An else after the fi of an if without one, in a block that no else
    // closes: the fi was written too early. Its status is that of the
    // block's closer missing, as for any closer of another block.
    void NoElseAfterFi(const BlockRule& rule) const {
        if (!At(Kind::Else) || Closes(rule, Kind::Else)) return;
        size_t i = pos;
        while (i > 0 && file.tokens[i - 1].kind == Kind::Semicolon) --i;
        if (i > 0 && plain_fi == i - 1)
            Error(rule.missing_code, "else после fi: else стоит до fi, который закрывает if");
    }

    // After statement `s`, where ; or a closer should come: another
    // language's habits of writing a statement.
    void NoHabitAfter(const Stmt& s) const {
        if (At(Kind::Colon)) Error(NoSemicolon, "двоеточие вместо ;? операторы разделяет ;");
        if (s.kind != StmtKind::Assign) return;
        if (AtComparison()) Error(NoSemicolon, OnlyInConditions);
        // x := y := 1: y is the whole value, so the meaning is y := 1; x := y.
        const Token& before = file.tokens[pos - 1];
        if (At(Kind::Assign) && before.kind == Kind::Name &&
            file.tokens[pos - 2].kind == Kind::Assign) {
            std::string y = NameForMessage(before.text, 8);
            std::string said = "одно присваивание в операторе: ";
            said += y;
            said += " := ...; ";
            said += NameForMessage(program.vars[static_cast<size_t>(s.var)], 8);
            said += " := ";
            said += y;
            Error(NoSemicolon, said);
        }
    }

    // A misspelt closer of the block, a keyword written backwards for it (do
    // for od), or another language's closer for it (done, end if), where
    // one may stand.
    void NoClosingSlip(const BlockRule& rule) const {
        const Token* t = Peek();
        if (!t) return;
        if (auto else_if = t->kind == Kind::Name ? OtherElseIf(t->text) : std::nullopt;
            else_if && Closes(rule, Kind::Else) && MayFollow(Kind::If, Next()))
            Error(rule.CodeFor(Kind::Else), *else_if);
        std::optional<OtherCloser> other = OtherCloserAt(*t, Next());
        for (Kind closer : rule.closers) {
            if (t->kind == Kind::Name && SlipFor(t->text, Next(), {closer}))
                Error(rule.CodeFor(closer), SlipMessage(closer));
            if (Backwards(t->kind, Next(), closer))
                Error(rule.CodeFor(closer), BackwardsMessage(t->kind, closer));
            if (other && other->meant == closer && MayFollow(closer, Ahead(other->tokens)))
                Error(rule.CodeFor(closer), other->message);
        }
    }

    // Where a statement may start, the slips that are said as what the
    // student meant: a keyword as the name assigned to, a misspelt keyword
    // (a name followed by something other than :=), and a begin.
    void StatementStart(const BlockRule& rule) const {
        const Token* t = Peek();
        if (!t) return;
        bool assigns = Next() && Next()->kind == Kind::Assign;
        if (IsKeyword(t->kind) && assigns) Error(BadStatement, KeywordAsName(t->kind));
        if (t->kind == Kind::Begin) Error(NotAStatement, rule.no_begin);
        if (assigns) return;
        NoSlip({Kind::Output, Kind::While, Kind::If}, BadStatement);
        NoClosingSlip(rule);
    }

    // stmt = name ":=" expr
    //      | "output" "(" expr ")"
    //      | "while" cond "do" block "od"
    //      | "if" cond "then" block ["else" block] "fi"
    //      | (nothing)
    void Statement(std::vector<Stmt>& body) {
        const Token* t = Peek();
        if (!t || t->kind == Kind::Semicolon || IsCloser(t->kind)) return;
        Stmt s;
        s.line = t->line;
        switch (t->kind) {
        case Kind::Name:
            NoOtherStatement();
            ++pos;
            s.kind = StmtKind::Assign;
            s.var = Variable(t->text);
            NoCompoundAssignment(*t);
            Expect(Kind::Assign, BadStatement, "неверное присваивание: нужно :=");
            s.expr = Expression();
            break;
        case Kind::Output:
            ++pos;
            s.kind = StmtKind::Output;
            Expect(Kind::LParen, NoOutputOpen, "отсутствует символ ( в output");
            s.expr = Expression();
            if (AtComparison()) Error(NoOutputClose, OnlyInConditions);
            Expect(Kind::RParen, NoOutputClose, "отсутствует символ ) в output");
            break;
        case Kind::While: While(s); break;
        case Kind::If: If(s); break;
        case Kind::Number:
        case Kind::Assign: Error(BadStatement, "присваивание начинается с имени: x := 1");
        default:
            if (IsKeyword(t->kind))
                Error(NotAStatement,
                      std::string(KindWord(t->kind)) + " не может начинать оператор");
            Error(NotAStatement, "здесь не может начаться оператор");
        }
        body.push_back(std::move(s));
    }

    // A name that starts a statement and is not assigned to: a statement of
    // another language, said as this one writes it. Its place is the name.
    // A name followed by = is an assignment with the wrong sign (loop = 1).
    void NoOtherStatement() const {
        const Token& name = *Peek();
        const Token* next = Next();
        if (next && (next->kind == Kind::Assign || next->kind == Kind::Eq)) return;
        if (auto other = OtherStatement(name.text); other && !CompoundAt(1))
            Error(BadStatement, *other);
        if (IsOutputWord(name.text) || (next && next->kind == Kind::LParen))
            Error(BadStatement,
                  NameForMessage(name.text, ShownName) + " в языке нет: вывод пишется output(...)");
        if (!IsDeclarationWord(name.text)) return;
        // The name declared, after the words of its type (unsigned long n).
        size_t n = 1;
        while (Ahead(n) && Ahead(n)->kind == Kind::Name && IsDeclarationWord(Ahead(n)->text) &&
               Ahead(n + 1) && Ahead(n + 1)->kind == Kind::Name)
            ++n;
        if (Ahead(n) && Ahead(n)->kind == Kind::Name)
            Error(BadStatement, "переменные не объявляются: сразу " +
                                    NameForMessage(Ahead(n)->text, ShownName) + " := ...");
    }

    // Whether the token `n` after the current one starts x++, x-- or x += 1.
    bool CompoundAt(size_t n) const {
        const Token* op = Ahead(n);
        const Token* second = Ahead(n + 1);
        if (!op || !second || !IsArithmetic(op->kind)) return false;
        return second->kind == Kind::Eq ||
               (second->kind == op->kind && (op->kind == Kind::Plus || op->kind == Kind::Minus));
    }

    // x++ and x += 1, at the operator.
    void NoCompoundAssignment(const Token& name) const {
        if (!CompoundAt(0)) return;
        const Token* op = Peek();
        bool twice = Next()->kind != Kind::Eq;
        std::string sign(KindWord(op->kind));
        std::string operand = "1";
        if (!twice) {
            const Token* value = Ahead(2);
            bool plain = value && (value->kind == Kind::Name || value->kind == Kind::Number);
            operand = plain ? NameForMessage(value->text, ShownName) : "...";
        }
        std::string x = NameForMessage(name.text, ShownName);
        Error(BadStatement, sign + (twice ? sign : "=") + " нет: пишется " + x + " := " + x + " " +
                                sign + " " + operand);
    }

    void While(Stmt& s) {
        const Token& opener = file.tokens[pos++];
        s.kind = StmtKind::While;
        s.cond = Cond(Kind::While);
        NoConnective();
        NoSlip({Kind::Do}, NoDo);
        if (Peek() && Backwards(Peek()->kind, Next(), Kind::Do))
            Error(NoDo, BackwardsMessage(Peek()->kind, Kind::Do));
        Expect(Kind::Do, NoDo, "отсутствует do в цикле while");
        s.body = Block({{Kind::Od},
                        NoOd,
                        Unclosed("od", opener),
                        "ожидается ; или od",
                        "begin не нужен: тело цикла стоит между do и od"});
        ++pos;
    }

    void If(Stmt& s) {
        const Token& opener = file.tokens[pos++];
        s.kind = StmtKind::If;
        s.cond = Cond(Kind::If);
        NoConnective();
        NoSlip({Kind::Then}, NoThen);
        Expect(Kind::Then, NoThen, "отсутствует then");
        s.body = Block({{Kind::Else, Kind::Fi},
                        NoFi,
                        Unclosed("fi", opener),
                        "ожидается ;, else или fi",
                        "begin не нужен: ветвь стоит между then и fi"});
        bool with_else = At(Kind::Else);
        if (with_else) {
            ++pos;
            s.else_body = Block({{Kind::Fi},
                                 NoFi,
                                 Unclosed("fi", opener),
                                 "ожидается ; или fi",
                                 "begin не нужен: ветвь стоит между else и fi"});
        }
        plain_fi = with_else ? std::nullopt : std::optional(pos);
        ++pos;
    }

    bool OnlySemicolonsLeft() const {
        if (!Peek()) return false;
        for (size_t i = pos; i < file.tokens.size(); ++i)
            if (file.tokens[i].kind != Kind::Semicolon) return false;
        return true;
    }

    // program = "begin" block "end"
    Program Parse() {
        if (file.tokens.empty()) Error(NoBegin, "текст пуст: отсутствует begin");
        if (AtWord("program")) Error(NoBegin, "program не нужен: программа начинается с begin");
        NoSlip({Kind::Begin}, NoBegin);
        program.begin_line = Peek()->line;
        Expect(Kind::Begin, NoBegin, "отсутствует begin");
        program.body = Block({{Kind::End},
                              NoEnd,
                              "отсутствует end",
                              "ожидается ; или end",
                              "begin стоит только в начале программы"});
        program.end_line = Peek()->line;
        ++pos;
        if (OnlySemicolonsLeft())
            Error(NotEndingOnEnd, "программа кончается на end, ; после него не нужна");
        if (Peek())
            Error(NotEndingOnEnd, "после end программы ничего не пишут (кроме комментариев)");
        return std::move(program);
    }
};

} // namespace

Program ParseProgram(const TokenFile& file, const std::vector<std::string>& rows) {
    return Parser(file, rows).Parse();
}

} // namespace ternok::tools
