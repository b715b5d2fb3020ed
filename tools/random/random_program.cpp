#include "random/random_program.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>

namespace ternok::progen {

namespace {

using Rng = std::mt19937_64;

size_t Pick(Rng& rng, size_t n) { return static_cast<size_t>(rng() % n); }
bool Chance(Rng& rng, int percent) { return static_cast<int>(rng() % 100) < percent; }

// ---- Generation ----

RExprPtr Num(int64_t v) { return std::make_shared<RExpr>(RExpr{RExpr::Num, v, 0, {}, {}}); }
RExprPtr Var(int v) { return std::make_shared<RExpr>(RExpr{RExpr::Var, 0, v, {}, {}}); }
RExprPtr Node(RExpr::Kind kind, RExprPtr lhs, RExprPtr rhs = {}) {
    return std::make_shared<RExpr>(RExpr{kind, 0, 0, std::move(lhs), std::move(rhs)});
}

int64_t PowerOfTwo(Rng& rng) { return int64_t{1} << (1 + Pick(rng, 62)); }

int64_t EdgeConstant(Rng& rng) {
    static const int64_t Values[] = {
        0,  1,   -1, 2,  -2, 3,   5,          9,          10,        -3,        -5,
        -9, -10, 6,  12, 7,  100, 1000000007, 3037000500, INT64_MAX, INT64_MIN, INT64_MIN + 1};
    switch (Pick(rng, 5)) {
    case 0: return Values[Pick(rng, std::size(Values))];
    case 1: {
        int64_t p = PowerOfTwo(rng);
        return Chance(rng, 50) ? p : -p;
    }
    case 2: {
        int64_t p = PowerOfTwo(rng);
        return static_cast<int64_t>(static_cast<uint64_t>(p) + (Chance(rng, 50) ? 1 : -1));
    }
    case 3: return static_cast<int64_t>(rng() % 41) - 20;
    default: return static_cast<int64_t>(rng() >> Pick(rng, 64));
    }
}

// A divisor or factor of the kinds that get special code.
int64_t SpecialConstant(Rng& rng) {
    static const int64_t Values[] = {2, 3, 5, 9, 10, 6, 12, 18, 40, 7, 1, -1, INT64_MIN};
    if (Chance(rng, 2)) return 0;
    if (Chance(rng, 40)) {
        int64_t p = int64_t{1} << (1 + Pick(rng, 62));
        return Chance(rng, 70) ? p : -p;
    }
    int64_t v = Values[Pick(rng, std::size(Values))];
    return Chance(rng, 20) && v != INT64_MIN ? -v : v;
}

struct Generator {
    Rng& rng;
    int var_count;
    std::vector<int> frozen; // loop variables, which only their loop assigns

    RExprPtr Leaf() {
        if (Chance(rng, 55))
            return Var(static_cast<int>(Pick(rng, static_cast<size_t>(var_count))));
        return Num(EdgeConstant(rng));
    }

    RExprPtr Expr(int depth) {
        if (depth <= 0) return Leaf();
        switch (Pick(rng, 13)) {
        case 0:
        case 1: return Leaf();
        case 2: return Node(RExpr::Neg, Expr(depth - 1));
        case 3: { // a remainder: a - a / c * c, c a constant or a part
            RExprPtr a = Expr(depth - 2);
            RExprPtr c = Chance(rng, 30) ? Expr(depth - 2) : Num(SpecialConstant(rng));
            RExprPtr q = Node(RExpr::Div, a, c);
            return Node(RExpr::Sub, a,
                        Chance(rng, 70) ? Node(RExpr::Mul, q, c) : Node(RExpr::Mul, c, q));
        }
        case 4: { // the same part twice
            RExprPtr part = Expr(depth - 1);
            static const RExpr::Kind Ops[] = {RExpr::Add, RExpr::Sub, RExpr::Mul, RExpr::Add,
                                              RExpr::Sub, RExpr::Mul, RExpr::Div};
            RExprPtr second = part;
            if (Chance(rng, 30)) second = Node(RExpr::Add, part, Leaf());
            if (Chance(rng, 30)) second = Node(RExpr::Sub, Node(RExpr::Mul, part, Leaf()), part);
            if (Chance(rng, 30))
                second = Node(RExpr::Mul, Expr(depth - 1), Node(RExpr::Sub, Leaf(), part));
            return Node(Ops[Pick(rng, std::size(Ops))], part, second);
        }
        case 11: { // two parts that differ only in the order of their operands
            RExprPtr x = Expr(depth - 2), y = Expr(depth - 2);
            RExpr::Kind inner = Chance(rng, 70) ? RExpr::Sub : RExpr::Div;
            return Node(Chance(rng, 50) ? RExpr::Add : RExpr::Mul, Node(inner, x, y),
                        Node(inner, y, x));
        }
        case 5: // by a constant that gets special code
            return Chance(rng, 50) ? Node(RExpr::Mul, Expr(depth - 1), Num(SpecialConstant(rng)))
                                   : Node(RExpr::Div, Expr(depth - 1), Num(SpecialConstant(rng)));
        case 6: return Node(RExpr::Mul, Num(SpecialConstant(rng)), Expr(depth - 1));
        case 7: // a divisor that is odd, never zero, and -1 now and then
            return Node(RExpr::Div, Expr(depth - 1),
                        Node(RExpr::Add, Node(RExpr::Mul, Expr(depth - 1), Num(2)), Num(1)));
        default: {
            static const RExpr::Kind Ops[] = {RExpr::Add, RExpr::Sub, RExpr::Mul, RExpr::Add,
                                              RExpr::Sub, RExpr::Mul, RExpr::Div};
            return Node(Ops[Pick(rng, std::size(Ops))], Expr(depth - 1), Expr(depth - 1));
        }
        }
    }

    RCond Cond() {
        RCond c{static_cast<RCond::Rel>(Pick(rng, 6)), Expr(static_cast<int>(Pick(rng, 3))),
                Chance(rng, 40) ? Num(Chance(rng, 50) ? 0 : EdgeConstant(rng))
                                : Expr(static_cast<int>(Pick(rng, 3)))};
        if (Chance(rng, 20)) std::swap(c.lhs, c.rhs);
        return c;
    }

    int Assignable() {
        for (;;) {
            int v = static_cast<int>(Pick(rng, static_cast<size_t>(var_count)));
            if (std::find(frozen.begin(), frozen.end(), v) == frozen.end()) return v;
        }
    }

    RStmt Assign(int depth) {
        RStmt s{RStmt::Assign, Assignable(), {}, {}, {}, {}};
        // v := v * c + x, x + v * c and v ± x ± y ± z: lea and regrouping
        if (Chance(rng, 15)) {
            RExprPtr scaled = Node(RExpr::Mul, Var(s.var), Num(SpecialConstant(rng)));
            s.expr = Chance(rng, 50) ? Node(RExpr::Add, scaled, Expr(depth - 1))
                                     : Node(RExpr::Add, Expr(depth - 1), scaled);
            return s;
        }
        if (Chance(rng, 15)) {
            s.expr = Var(s.var);
            for (int terms = 2 + static_cast<int>(Pick(rng, 3)); terms > 0; --terms)
                s.expr = Node(Chance(rng, 50) ? RExpr::Add : RExpr::Sub, s.expr, Expr(depth - 1));
            return s;
        }
        // v := v op x, the form that is computed in v's own place
        if (Chance(rng, 30)) {
            static const RExpr::Kind Ops[] = {RExpr::Add, RExpr::Sub, RExpr::Mul, RExpr::Div,
                                              RExpr::Add, RExpr::Sub, RExpr::Mul};
            RExpr::Kind op = Ops[Pick(rng, std::size(Ops))];
            RExprPtr other = Expr(depth);
            if (op == RExpr::Div && !Chance(rng, 20))
                other = Node(RExpr::Add, Node(RExpr::Mul, other, Num(2)), Num(1));
            s.expr = Node(op, Var(s.var), other);
        } else {
            s.expr = Expr(depth);
        }
        return s;
    }

    std::vector<RStmt> Block(int nesting, int count) {
        std::vector<RStmt> body;
        for (int i = 0; i < count; ++i) body.push_back(Statement(nesting));
        return body;
    }

    // A full tree, deep enough that the registers for intermediate values run out.
    RExprPtr Deep(int depth) {
        if (depth == 0) return Leaf();
        static const RExpr::Kind Ops[] = {RExpr::Add, RExpr::Sub, RExpr::Mul, RExpr::Div};
        RExpr::Kind op = Ops[Pick(rng, Chance(rng, 90) ? 3 : 4)];
        return Node(op, Deep(depth - 1), Deep(depth - 1));
    }

    // A chain nested to the right, a(b(c(...))), with negations among its
    // operands: deep in brackets, not wide.
    RExprPtr Chain(int length) {
        RExprPtr leaf = Chance(rng, 20) ? Node(RExpr::Neg, Leaf()) : Leaf();
        if (length == 0) return leaf;
        static const RExpr::Kind Ops[] = {RExpr::Add, RExpr::Sub, RExpr::Mul, RExpr::Sub};
        RExprPtr rest = Chain(length - 1);
        if (Chance(rng, 10)) rest = Node(RExpr::Neg, rest);
        if (Chance(rng, 10)) return Node(RExpr::Div, rest, Num(SpecialConstant(rng)));
        return Node(Ops[Pick(rng, std::size(Ops))], leaf, rest);
    }

    RStmt Statement(int nesting) {
        if (Chance(rng, 4)) return {RStmt::Output, 0, Deep(5), {}, {}, {}};
        if (Chance(rng, 3)) return {RStmt::Assign, Assignable(), Deep(5), {}, {}, {}};
        if (Chance(rng, 2))
            return {RStmt::Output, 0, Chain(10 + static_cast<int>(Pick(rng, 30))), {}, {}, {}};
        if (Chance(rng, 10)) return SharedRun();
        if (nesting == 0 && Chance(rng, 4)) return Nest(3 + static_cast<int>(Pick(rng, 5)));
        int choice = static_cast<int>(Pick(rng, nesting >= 2 ? 6 : 10));
        if (choice <= 2) return Assign(1 + static_cast<int>(Pick(rng, 3)));
        if (choice <= 4)
            return {RStmt::Output, 0, Expr(1 + static_cast<int>(Pick(rng, 3))), {}, {}, {}};
        if (choice == 5) return Chance(rng, 50) ? SmallIf() : Related();
        if (choice <= 7) return If(nesting);
        return Loop(nesting);
    }

    // Statements in a row that share a part, with assignments between them to
    // a variable the part reads (and to others), and outputs, which use the
    // registers a kept part may be in.
    RStmt Related() {
        RExprPtr part = Expr(2);
        RStmt run{RStmt::If, 0, {}, {RCond::Eq, Num(0), Num(0)}, {}, {}};
        int steps = 2 + static_cast<int>(Pick(rng, 4));
        for (int i = 0; i < steps; ++i) {
            switch (Pick(rng, 5)) {
            case 0:
                run.body.push_back({RStmt::Output, 0, Node(RExpr::Add, part, Leaf()), {}, {}, {}});
                break;
            case 1: run.body.push_back(Assign(1)); break;
            case 2: { // the digit loop's pair: a remainder and then the quotient
                int v = Assignable();
                RExprPtr c = Num(SpecialConstant(rng));
                RExprPtr q = Node(RExpr::Div, Var(v), c);
                run.body.push_back({RStmt::Assign,
                                    Assignable(),
                                    Node(RExpr::Sub, Var(v), Node(RExpr::Mul, q, c)),
                                    {},
                                    {},
                                    {}});
                run.body.push_back({RStmt::Assign, v, q, {}, {}, {}});
                break;
            }
            default:
                run.body.push_back(
                    {RStmt::Assign, Assignable(), Node(RExpr::Mul, part, Leaf()), {}, {}, {}});
            }
        }
        return run;
    }

    // The parts that are worked out by special code when a statement takes
    // them apart: a negation, a division by a constant, a square, a
    // difference of two variables; or any small part.
    RExprPtr Part() {
        switch (Pick(rng, 6)) {
        case 0: return Node(RExpr::Neg, Chance(rng, 60) ? Leaf() : Expr(1));
        case 1:
            return Node(RExpr::Div, Chance(rng, 60) ? Leaf() : Expr(1), Num(SpecialConstant(rng)));
        case 2: {
            RExprPtr x = Leaf();
            return Node(RExpr::Mul, x, x);
        }
        case 3: return Node(RExpr::Sub, Leaf(), Leaf());
        case 4: return Node(RExpr::Div, Node(RExpr::Neg, Leaf()), Num(SpecialConstant(rng)));
        default: return Expr(2);
        }
    }

    // P + v, v + P, P * v, v - P ...: what v := ... works out in v's own
    // place (or straight into memory).
    RExprPtr WithSelf(const RExprPtr& part, int v) {
        static const RExpr::Kind Ops[] = {RExpr::Add, RExpr::Add, RExpr::Sub, RExpr::Mul};
        RExpr::Kind op = Ops[Pick(rng, std::size(Ops))];
        return Chance(rng, 50) ? Node(op, part, Var(v)) : Node(op, Var(v), part);
    }

    RExpr::Kind AnyOp() {
        static const RExpr::Kind Ops[] = {RExpr::Add, RExpr::Sub, RExpr::Mul, RExpr::Add,
                                          RExpr::Sub};
        return Ops[Pick(rng, std::size(Ops))];
    }

    // Statements in a row around one part P and one variable v: v := P + v
    // and the other forms that take it apart, then statements that use P
    // again, twice, or inside v + P once more, with assignments between them
    // to v, to others and to what P reads.
    RStmt SharedRun() {
        RExprPtr part = Part();
        int v = Assignable();
        RStmt run{RStmt::If, 0, {}, {RCond::Eq, Num(0), Num(0)}, {}, {}};
        auto assign = [&](int var, RExprPtr e) {
            run.body.push_back({RStmt::Assign, var, std::move(e), {}, {}, {}});
        };
        assign(v, WithSelf(part, v));
        int steps = 1 + static_cast<int>(Pick(rng, 5));
        for (int i = 0; i < steps; ++i) {
            switch (Pick(rng, 7)) {
            case 0: assign(v, WithSelf(part, v)); break;
            case 1: assign(Assignable(), Node(AnyOp(), WithSelf(part, v), part)); break;
            case 2: assign(Assignable(), Node(AnyOp(), part, WithSelf(part, v))); break;
            case 3:
                run.body.push_back(
                    {RStmt::Output, 0, Node(AnyOp(), WithSelf(part, v), part), {}, {}, {}});
                break;
            case 4: assign(Assignable(), Node(AnyOp(), part, Node(AnyOp(), part, Leaf()))); break;
            case 5: assign(Assignable(), Chance(rng, 50) ? Node(RExpr::Neg, part) : Leaf()); break;
            default: run.body.push_back(Assign(1));
            }
        }
        return run;
    }

    // Ifs and short loops nested `depth` deep, each with a statement of its
    // own beside the next level, around a run that shares a part.
    RStmt Nest(int depth) {
        if (depth == 0) return SharedRun();
        RStmt s{RStmt::If, 0, {}, Cond(), {}, {}};
        if (Chance(rng, 25) && frozen.size() < 3) {
            // v := 0; while v < 2 do ...; v := v + 1 od: two rounds a level,
            // and nothing inside assigns v
            int v = Assignable();
            frozen.push_back(v);
            RStmt loop{RStmt::While, 0, {}, {RCond::Lt, Var(v), Num(2)}, {}, {}};
            loop.body = {Assign(1), Nest(depth - 1)};
            frozen.pop_back();
            loop.body.push_back({RStmt::Assign, v, Node(RExpr::Add, Var(v), Num(1)), {}, {}, {}});
            s.cond = {RCond::Eq, Num(0), Num(0)};
            s.body = {{RStmt::Assign, v, Num(0), {}, {}, {}}, loop};
            return s;
        }
        s.body = {Assign(1), Nest(depth - 1)};
        if (Chance(rng, 40)) s.else_body = {Assign(1)};
        return s;
    }

    // if c then v := e [else v := e'] fi with a small e: a conditional move.
    RStmt SmallIf() {
        RStmt s{RStmt::If, 0, {}, Cond(), {}, {}};
        RStmt then = Assign(1);
        s.body.push_back(then);
        if (Chance(rng, 50)) {
            RStmt other = Assign(1);
            other.var = then.var;
            s.else_body.push_back(other);
        }
        return s;
    }

    RStmt If(int nesting) {
        RStmt s{RStmt::If, 0, {}, Cond(), {}, {}};
        s.body = Block(nesting + 1, 1 + static_cast<int>(Pick(rng, 2)));
        if (Chance(rng, 50)) s.else_body = Block(nesting + 1, 1 + static_cast<int>(Pick(rng, 2)));
        return s;
    }

    // while v < N do ...; v := v + 1 od, or while v <> 0 do ...; v := v / D od
    // after v := a value; the body never assigns v.
    RStmt Loop(int nesting) {
        int v = Assignable();
        RStmt loop{RStmt::While, 0, {}, {}, {}, {}};
        RStmt step{RStmt::Assign, v, {}, {}, {}, {}};
        RStmt start{RStmt::Assign, v, {}, {}, {}, {}};
        // By one, up or down, from an edge value: it may wrap, or run no
        // round, which the compiler then knows.
        if (Chance(rng, 30)) {
            int64_t from = EdgeConstant(rng), rounds = static_cast<int64_t>(Pick(rng, 6));
            bool up = Chance(rng, 50);
            uint64_t to =
                static_cast<uint64_t>(from) + static_cast<uint64_t>(up ? rounds : -rounds);
            start.expr = Num(from);
            loop.cond = {up ? RCond::Lt : RCond::Gt, Var(v), Num(static_cast<int64_t>(to))};
            if (Chance(rng, 50))
                std::swap(loop.cond.lhs, loop.cond.rhs), loop.cond.rel = up ? RCond::Gt : RCond::Lt;
            step.expr = Node(RExpr::Add, Var(v), Num(up ? 1 : -1));
        } else if (Chance(rng, 50)) {
            start.expr = Num(0);
            loop.cond = {RCond::Lt, Var(v), Num(1 + static_cast<int64_t>(Pick(rng, 5)))};
            step.expr = Node(RExpr::Add, Var(v), Num(1));
        } else {
            start.expr = Num(EdgeConstant(rng));
            loop.cond = {RCond::Ne, Var(v), Num(0)};
            static const int64_t Divisors[] = {2, -2, 4, 10, -10, 3, 1 << 20};
            step.expr = Node(RExpr::Div, Var(v), Num(Divisors[Pick(rng, std::size(Divisors))]));
        }
        frozen.push_back(v);
        loop.body = Block(nesting + 1, 1 + static_cast<int>(Pick(rng, 3)));
        // Only sums and values: what a closed form may stand for.
        if (Chance(rng, 30))
            for (RStmt& s : loop.body) s = Assign(1 + static_cast<int>(Pick(rng, 2)));
        frozen.pop_back();
        loop.body.push_back(step);
        // The start and the loop go out as one if that always holds.
        RStmt wrapper{RStmt::If, 0, {}, {RCond::Eq, Num(0), Num(0)}, {start, loop}, {}};
        return wrapper;
    }
};

// ---- Writing out ----

int Precedence(const RExpr& e) {
    switch (e.kind) {
    case RExpr::Add:
    case RExpr::Sub: return 1;
    case RExpr::Mul:
    case RExpr::Div: return 2;
    default: return 3;
    }
}

struct Writer {
    const RProgram& program;
    std::vector<std::string> words;

    void Number(int64_t v) {
        if (v == INT64_MIN) {
            for (const char* w : {"(", "-9223372036854775807", "-", "1", ")"}) words.push_back(w);
        } else if (v < 0) {
            words.push_back('-' + std::to_string(-v));
        } else {
            words.push_back(std::to_string(v));
        }
    }

    void Operand(const RExpr& e, bool parens) {
        if (parens) words.push_back("(");
        Expr(e);
        if (parens) words.push_back(")");
    }

    void Expr(const RExpr& e) {
        static const char* const Ops[] = {"", "", "", "+", "-", "*", "/"};
        switch (e.kind) {
        case RExpr::Num: return Number(e.value);
        case RExpr::Var: words.push_back(program.names[static_cast<size_t>(e.var)]); return;
        case RExpr::Neg:
            words.push_back("-");
            return Operand(*e.lhs, Precedence(*e.lhs) < 3 || e.lhs->kind == RExpr::Num);
        default:
            // Left-associative: the right operand needs brackets at the same level.
            Operand(*e.lhs, Precedence(*e.lhs) < Precedence(e));
            words.push_back(Ops[e.kind]);
            Operand(*e.rhs, Precedence(*e.rhs) <= Precedence(e) ||
                                (e.rhs->kind == RExpr::Num && e.rhs->value < 0));
        }
    }

    void Cond(const RCond& c) {
        static const char* const Rels[] = {"=", "<>", "<", ">", "<=", ">="};
        Expr(*c.lhs);
        words.push_back(Rels[c.rel]);
        Expr(*c.rhs);
    }

    void Block(const std::vector<RStmt>& body) {
        for (size_t i = 0; i < body.size(); ++i) {
            if (i > 0) words.push_back(";");
            Statement(body[i]);
        }
    }

    void Statement(const RStmt& s) {
        switch (s.kind) {
        case RStmt::Assign:
            words.push_back(program.names[static_cast<size_t>(s.var)]);
            words.push_back(":=");
            return Expr(*s.expr);
        case RStmt::Output:
            words.push_back("output");
            words.push_back("(");
            Expr(*s.expr);
            words.push_back(")");
            return;
        case RStmt::While:
            words.push_back("while");
            Cond(s.cond);
            words.push_back("do");
            Block(s.body);
            words.push_back("od");
            return;
        case RStmt::If:
            words.push_back("if");
            Cond(s.cond);
            words.push_back("then");
            Block(s.body);
            if (!s.else_body.empty()) {
                words.push_back("else");
                Block(s.else_body);
            }
            words.push_back("fi");
            return;
        }
    }
};

// ---- Reading back ----

// The tokens as the scanner finds them: names and keywords in lower case,
// numbers, and the signs, two-character ones whole.
std::vector<std::string> Tokens(const std::vector<std::string>& rows) {
    std::vector<std::string> tokens;
    for (const std::string& row : rows) {
        for (size_t i = 0; i < row.size();) {
            if (row[i] == ' ') {
                ++i;
                continue;
            }
            bool word = std::isalnum(static_cast<unsigned char>(row[i])) != 0;
            size_t j = i + 1;
            if (word) {
                while (j < row.size() &&
                       (std::isalnum(static_cast<unsigned char>(row[j])) || row[j] == '_'))
                    ++j;
            } else if (j < row.size() && (row.substr(i, 2) == ":=" || row.substr(i, 2) == "<>" ||
                                          row.substr(i, 2) == "<=" || row.substr(i, 2) == ">=")) {
                ++j;
            }
            std::string token = row.substr(i, j - i);
            for (char& c : token)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            tokens.push_back(token);
            i = j;
        }
    }
    return tokens;
}

// Recursive descent over a program the tools accept; variables are numbered
// as they first appear.
struct Reader {
    std::vector<std::string> tokens;
    size_t at = 0;
    RProgram program;

    const std::string& Peek() const {
        static const std::string End;
        return at < tokens.size() ? tokens[at] : End;
    }
    std::string Take() { return at < tokens.size() ? tokens[at++] : std::string(); }
    bool Accept(const char* token) {
        if (Peek() != token) return false;
        ++at;
        return true;
    }

    int Variable(const std::string& name) {
        auto found = std::find(program.names.begin(), program.names.end(), name);
        if (found != program.names.end()) return static_cast<int>(found - program.names.begin());
        program.names.push_back(name);
        return static_cast<int>(program.names.size() - 1);
    }

    RExprPtr Primary() {
        if (Accept("-")) return Node(RExpr::Neg, Primary());
        if (Accept("(")) {
            RExprPtr e = Sum();
            Take(); // )
            return e;
        }
        std::string token = Take();
        if (std::isdigit(static_cast<unsigned char>(token[0])))
            return Num(static_cast<int64_t>(std::stoull(token)));
        return Var(Variable(token));
    }

    RExprPtr Product() {
        RExprPtr e = Primary();
        while (Peek() == "*" || Peek() == "/") {
            RExpr::Kind op = Take() == "*" ? RExpr::Mul : RExpr::Div;
            e = Node(op, e, Primary());
        }
        return e;
    }

    RExprPtr Sum() {
        RExprPtr e = Product();
        while (Peek() == "+" || Peek() == "-") {
            RExpr::Kind op = Take() == "+" ? RExpr::Add : RExpr::Sub;
            e = Node(op, e, Product());
        }
        return e;
    }

    RCond Cond() {
        static const char* const Rels[] = {"=", "<>", "<", ">", "<=", ">="};
        RExprPtr lhs = Sum();
        std::string rel = Take();
        int index = static_cast<int>(std::find(std::begin(Rels), std::end(Rels), rel) - Rels);
        RExprPtr rhs = Sum();
        return {static_cast<RCond::Rel>(index), lhs, rhs};
    }

    // Statements up to the closer of their block, which is left to the caller.
    std::vector<RStmt> Block() {
        std::vector<RStmt> body;
        do {
            const std::string& next = Peek();
            if (next == "end" || next == "od" || next == "fi" || next == "else" || next == ";")
                continue;
            body.push_back(Statement());
        } while (Accept(";"));
        return body;
    }

    RStmt Statement() {
        RStmt s{RStmt::Assign, 0, {}, {}, {}, {}};
        if (Accept("output")) {
            s.kind = RStmt::Output;
            s.expr = Primary(); // the brackets of output(...)
        } else if (Accept("while")) {
            s.kind = RStmt::While;
            s.cond = Cond();
            Take(); // do
            s.body = Block();
            Take(); // od
        } else if (Accept("if")) {
            s.kind = RStmt::If;
            s.cond = Cond();
            Take(); // then
            s.body = Block();
            if (Accept("else")) s.else_body = Block();
            Take(); // fi
        } else {
            s.var = Variable(Take());
            Take(); // :=
            s.expr = Sum();
        }
        return s;
    }

    RProgram Program() {
        Take(); // begin
        program.body = Block();
        return std::move(program);
    }
};

// ---- Evaluation ----

struct Stop {};

struct Evaluator {
    std::vector<int64_t> vars;
    Outcome outcome;
    std::map<const RStmt*, size_t> output_number; // in the order of the text

    void NumberOutputs(const std::vector<RStmt>& body) {
        for (const RStmt& s : body) {
            if (s.kind == RStmt::Output) output_number.emplace(&s, output_number.size());
            NumberOutputs(s.body);
            NumberOutputs(s.else_body);
        }
    }

    int64_t Value(const RExpr& e) {
        switch (e.kind) {
        case RExpr::Num: return e.value;
        case RExpr::Var: return vars[static_cast<size_t>(e.var)];
        case RExpr::Neg: return static_cast<int64_t>(0 - static_cast<uint64_t>(Value(*e.lhs)));
        default: break;
        }
        uint64_t a = static_cast<uint64_t>(Value(*e.lhs));
        uint64_t b = static_cast<uint64_t>(Value(*e.rhs));
        switch (e.kind) {
        case RExpr::Add: return static_cast<int64_t>(a + b);
        case RExpr::Sub: return static_cast<int64_t>(a - b);
        case RExpr::Mul: return static_cast<int64_t>(a * b);
        default: break;
        }
        if (b == 0) throw Stop{};
        if (static_cast<int64_t>(b) == -1) return static_cast<int64_t>(0 - a);
        return static_cast<int64_t>(a) / static_cast<int64_t>(b);
    }

    bool Holds(const RCond& c) {
        int64_t a = Value(*c.lhs), b = Value(*c.rhs);
        switch (c.rel) {
        case RCond::Eq: return a == b;
        case RCond::Ne: return a != b;
        case RCond::Lt: return a < b;
        case RCond::Gt: return a > b;
        case RCond::Le: return a <= b;
        case RCond::Ge: break;
        }
        return a >= b;
    }

    void Block(const std::vector<RStmt>& body) {
        for (const RStmt& s : body) Statement(s);
    }

    void Statement(const RStmt& s) {
        switch (s.kind) {
        case RStmt::Assign: vars[static_cast<size_t>(s.var)] = Value(*s.expr); return;
        case RStmt::Output:
            outcome.outputs_reached[output_number.at(&s)] = true;
            outcome.out += std::to_string(Value(*s.expr)) + "\n";
            return;
        case RStmt::While:
            while (Holds(s.cond)) Block(s.body);
            return;
        case RStmt::If: return Holds(s.cond) ? Block(s.body) : Block(s.else_body);
        }
    }
};

} // namespace

RProgram RandomProgram(Rng& rng) {
    static const char* const Names[] = {"a", "b", "c", "d", "e", "f", "g", "h",
                                        "k", "m", "n", "p", "q", "r", "s", "t"};
    RProgram program;
    // Up to sixteen variables, beyond nine of which some live in memory; now
    // and then forty to sixty, most of them in memory.
    int count = 4 + static_cast<int>(Pick(rng, 5));
    if (Chance(rng, 40)) count = 10 + static_cast<int>(Pick(rng, 7));
    if (Chance(rng, 15)) count = 40 + static_cast<int>(Pick(rng, 21));
    for (int i = 0; i < count; ++i)
        program.names.push_back(i < static_cast<int>(std::size(Names))
                                    ? std::string(Names[i])
                                    : Names[i % std::size(Names)] + std::to_string(i));
    Generator gen{rng, count, {}};
    // With many variables, fewer of them are set at the start and printed at
    // the end, so that the statements keep room within the 500 tokens.
    int share = count > 16 ? 25 : 55;
    for (int i = 0; i < count; ++i)
        if (Chance(rng, share + 5))
            program.body.push_back({RStmt::Assign, i, Num(EdgeConstant(rng)), {}, {}, {}});
    int statements = 4 + static_cast<int>(Pick(rng, 10));
    for (int i = 0; i < statements; ++i) program.body.push_back(gen.Statement(0));
    for (int i = 0; i < count; ++i)
        if (Chance(rng, share - 5)) program.body.push_back({RStmt::Output, 0, Var(i), {}, {}, {}});
    return program;
}

std::vector<std::string> ProgramRows(const RProgram& program) {
    Writer w{program, {"begin"}};
    w.Block(program.body);
    w.words.push_back("end");
    std::vector<std::string> rows(1);
    for (const std::string& word : w.words) {
        if (rows.back().size() + 1 + word.size() > 78) rows.emplace_back();
        if (!rows.back().empty()) rows.back() += ' ';
        rows.back() += word;
    }
    return rows;
}

int TokenCount(const std::vector<std::string>& rows) {
    return static_cast<int>(Tokens(rows).size());
}

RProgram ReadProgram(const std::vector<std::string>& rows) {
    Reader reader{Tokens(rows), 0, {}};
    return reader.Program();
}

Outcome Evaluate(const RProgram& program) {
    Evaluator ev{std::vector<int64_t>(program.names.size(), 0), {}, {}};
    ev.NumberOutputs(program.body);
    ev.outcome.outputs_reached.assign(ev.output_number.size(), false);
    try {
        ev.Block(program.body);
    } catch (const Stop&) {
        ev.outcome.divided_by_zero = true;
    }
    return ev.outcome;
}

} // namespace ternok::progen
