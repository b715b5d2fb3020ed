/*
 * Builds random programs as trees, prints them as source text, and works out what each one should
 * output when run. RandomProgram fills an RProgram through Generator. ProgramRows and Evaluate
 * then read that same tree independently: Writer turns it into text, and Evaluator runs it with
 * wrapping 64-bit arithmetic. Each random choice draws from the caller's engine, so one added or
 * moved draw changes everything generated after it. Generated loops end by construction, and
 * Evaluate relies on this because it has no step limit.
 */
#include "random_program.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace tooltest {

namespace {

using Rng = std::mt19937_64;

// Gives an index from 0 to n - 1. n must not be zero, since it is the divisor of the remainder.
size_t Pick(Rng& rng, size_t n) { return static_cast<size_t>(rng() % n); }
bool Chance(Rng& rng, int percent) { return static_cast<int>(rng() % 100) < percent; }

// ---- Generation ----

RExprPtr Num(int64_t v) { return std::make_shared<RExpr>(RExpr{RExpr::kNum, v, 0, {}, {}}); }
RExprPtr Var(int v) { return std::make_shared<RExpr>(RExpr{RExpr::kVar, 0, v, {}, {}}); }
// Nodes are held by shared pointers, so one subtree may hang in several places of a tree, and the
// generator uses this to repeat a part exactly. rhs stays null for kNeg, the one operator with a
// single operand.
RExprPtr Node(RExpr::Kind kind, RExprPtr lhs, RExprPtr rhs = {}) {
    return std::make_shared<RExpr>(RExpr{kind, 0, 0, std::move(lhs), std::move(rhs)});
}

// The shift runs from 1 to 62, so the result lies between 2 and 2^62. It is never 1, and it cannot
// reach the sign bit, so callers may negate it without overflow.
int64_t PowerOfTwo(Rng& rng) { return int64_t{1} << (1 + Pick(rng, 62)); }

// Mixes five sources with equal weight: listed values, signed powers of two, their neighbours,
// small numbers from -20 to 20, and random bits of varying width.
int64_t EdgeConstant(Rng& rng) {
    static const int64_t kValues[] = {
        0,  1,   -1, 2,  -2, 3,   5,          9,          10,        -3,        -5,
        -9, -10, 6,  12, 7,  100, 1000000007, 3037000500, INT64_MAX, INT64_MIN, INT64_MIN + 1};
    switch (Pick(rng, 5)) {
    case 0: return kValues[Pick(rng, std::size(kValues))];
    case 1: {
        int64_t p = PowerOfTwo(rng);
        return Chance(rng, 50) ? p : -p;
    }
    case 2: {
        int64_t p = PowerOfTwo(rng);
        // The -1 becomes the largest unsigned value and the sum wraps, so it subtracts one: 8
        // gives 7 or 9.
        return static_cast<int64_t>(static_cast<uint64_t>(p) + (Chance(rng, 50) ? 1 : -1));
    }
    case 3: return static_cast<int64_t>(rng() % 41) - 20;
    // The random shift spreads the values over all magnitudes: shifting by 63 leaves 0 or 1, while
    // shifting by 0 keeps all 64 bits and may give a negative number.
    default: return static_cast<int64_t>(rng() >> Pick(rng, 64));
    }
}

// A divisor or factor of the kinds that get special code.
int64_t SpecialConstant(Rng& rng) {
    static const int64_t kValues[] = {2, 3, 5, 9, 10, 6, 12, 18, 40, 7, 1, -1, INT64_MIN};
    // A rare zero lets a division by a constant stop the program. A higher share would cut more
    // programs short before their later statements run.
    if (Chance(rng, 2)) return 0;
    if (Chance(rng, 40)) {
        int64_t p = int64_t{1} << (1 + Pick(rng, 62));
        return Chance(rng, 70) ? p : -p;
    }
    int64_t v = kValues[Pick(rng, std::size(kValues))];
    // INT64_MIN is left as it is because its negation does not fit in int64_t.
    return Chance(rng, 20) && v != INT64_MIN ? -v : v;
}

// Makes statements and expressions by recursive random choice. Expression size is bounded by the
// depth argument and statement nesting by the nesting argument, so generation ends.
struct Generator {
    Rng& rng;
    int varCount;
    std::vector<int> frozen; // loop variables, which only their loop assigns

    RExprPtr Leaf() {
        if (Chance(rng, 55)) return Var(static_cast<int>(Pick(rng, static_cast<size_t>(varCount))));
        return Num(EdgeConstant(rng));
    }

    // Builds a tree at most depth operators deep in its recursive parts, though the special shapes
    // add a few nodes of their own. Some cases pass depth - 2, so depth may arrive negative and is
    // then treated like zero.
    RExprPtr Expr(int depth) {
        if (depth <= 0) return Leaf();
        switch (Pick(rng, 13)) {
        case 0:
        case 1: return Leaf();
        case 2: return Node(RExpr::kNeg, Expr(depth - 1));
        case 3: { // a remainder: a - a / c * c
            RExprPtr a = Expr(depth - 2);
            RExprPtr c = Num(SpecialConstant(rng));
            // a and c are the same nodes in the quotient and around it, so the remainder pattern
            // is exact. With a = 17 and c = 5, q is 3 and the result is 17 - 15 = 2.
            RExprPtr q = Node(RExpr::kDiv, a, c);
            return Node(RExpr::kSub, a,
                        Chance(rng, 70) ? Node(RExpr::kMul, q, c) : Node(RExpr::kMul, c, q));
        }
        case 4: { // the same part twice
            RExprPtr part = Expr(depth - 1);
            static const RExpr::Kind kOps[] = {RExpr::kAdd, RExpr::kSub, RExpr::kMul, RExpr::kAdd,
                                               RExpr::kSub, RExpr::kMul, RExpr::kDiv};
            // The three choices below are drawn one after another and a later one replaces an
            // earlier one. In about a third of the cases (0.7 cubed) none applies and both
            // operands are the same node.
            RExprPtr second = part;
            if (Chance(rng, 30)) second = Node(RExpr::kAdd, part, Leaf());
            if (Chance(rng, 30)) second = Node(RExpr::kSub, Node(RExpr::kMul, part, Leaf()), part);
            if (Chance(rng, 30))
                second = Node(RExpr::kMul, Expr(depth - 1), Node(RExpr::kSub, Leaf(), part));
            return Node(kOps[Pick(rng, std::size(kOps))], part, second);
        }
        case 11: { // two parts that differ only in the order of their operands
            RExprPtr x = Expr(depth - 2), y = Expr(depth - 2);
            RExpr::Kind inner = Chance(rng, 70) ? RExpr::kSub : RExpr::kDiv;
            return Node(Chance(rng, 50) ? RExpr::kAdd : RExpr::kMul, Node(inner, x, y),
                        Node(inner, y, x));
        }
        case 5: // by a constant that gets special code
            return Chance(rng, 50) ? Node(RExpr::kMul, Expr(depth - 1), Num(SpecialConstant(rng)))
                                   : Node(RExpr::kDiv, Expr(depth - 1), Num(SpecialConstant(rng)));
        case 6: return Node(RExpr::kMul, Num(SpecialConstant(rng)), Expr(depth - 1));
        case 7: // a divisor that is odd, never zero, and -1 now and then
            // Doubling and adding one gives an odd number even when the product wraps, because
            // 2^64 is even. An operand of 3 gives 7, and -1 gives -1.
            return Node(RExpr::kDiv, Expr(depth - 1),
                        Node(RExpr::kAdd, Node(RExpr::kMul, Expr(depth - 1), Num(2)), Num(1)));
        // Takes the four remaining numbers of the thirteen, 8, 9, 10 and 12. Division is one entry
        // in seven, and its divisor is unrestricted here, so it may be zero.
        default: {
            static const RExpr::Kind kOps[] = {RExpr::kAdd, RExpr::kSub, RExpr::kMul, RExpr::kAdd,
                                               RExpr::kSub, RExpr::kMul, RExpr::kDiv};
            return Node(kOps[Pick(rng, std::size(kOps))], Expr(depth - 1), Expr(depth - 1));
        }
        }
    }

    RCond Cond() {
        // The cast needs RCond::Rel to have exactly the values 0 to 5. The braces evaluate from
        // left to right, so the left operand is drawn before the right one.
        RCond c{static_cast<RCond::Rel>(Pick(rng, 6)), Expr(static_cast<int>(Pick(rng, 3))),
                Chance(rng, 40) ? Num(Chance(rng, 50) ? 0 : EdgeConstant(rng))
                                : Expr(static_cast<int>(Pick(rng, 3)))};
        // Swaps the operands but keeps the relation, so this makes a different condition, not an
        // equivalent one. It also brings constants to the left side, as in 0 < x.
        if (Chance(rng, 20)) std::swap(c.lhs, c.rhs);
        return c;
    }

    // Draws again until the variable is not frozen. This ends because loops nest at most two deep,
    // so at most two variables are frozen, while RandomProgram supplies at least four.
    int Assignable() {
        for (;;) {
            int v = static_cast<int>(Pick(rng, static_cast<size_t>(varCount)));
            if (std::find(frozen.begin(), frozen.end(), v) == frozen.end()) return v;
        }
    }

    // The target is chosen first, because several of the forms below read it again on the right
    // side. depth must be at least 1 to be useful; at 1, the forms that pass depth - 1 get plain
    // leaves.
    RStmt Assign(int depth) {
        RStmt s{RStmt::kAssign, Assignable(), {}, {}, {}, {}};
        // v := v * c + x, x + v * c and v ± x ± y ± z: lea and regrouping
        if (Chance(rng, 15)) {
            RExprPtr scaled = Node(RExpr::kMul, Var(s.var), Num(SpecialConstant(rng)));
            s.expr = Chance(rng, 50) ? Node(RExpr::kAdd, scaled, Expr(depth - 1))
                                     : Node(RExpr::kAdd, Expr(depth - 1), scaled);
            return s;
        }
        if (Chance(rng, 15)) {
            s.expr = Var(s.var);
            // Adds two to four terms, each wrapped around the sum so far, so the tree leans left:
            // ((v + x) - y) + z.
            for (int terms = 2 + static_cast<int>(Pick(rng, 3)); terms > 0; --terms)
                s.expr = Node(Chance(rng, 50) ? RExpr::kAdd : RExpr::kSub, s.expr, Expr(depth - 1));
            return s;
        }
        // v := v op x, the form that is computed in v's own place
        if (Chance(rng, 30)) {
            static const RExpr::Kind kOps[] = {RExpr::kAdd, RExpr::kSub, RExpr::kMul, RExpr::kDiv,
                                               RExpr::kAdd, RExpr::kSub, RExpr::kMul};
            RExpr::Kind op = kOps[Pick(rng, std::size(kOps))];
            RExprPtr other = Expr(depth);
            // Four out of five divisors are turned into 2x + 1, which cannot be zero. The rest
            // stay as drawn, so a division by zero remains possible without ending most programs
            // early.
            if (op == RExpr::kDiv && !Chance(rng, 20))
                other = Node(RExpr::kAdd, Node(RExpr::kMul, other, Num(2)), Num(1));
            s.expr = Node(op, Var(s.var), other);
        } else {
            s.expr = Expr(depth);
        }
        return s;
    }

    // Callers pass a count of at least one, so a then branch or loop body is never written out
    // empty.
    std::vector<RStmt> Block(int nesting, int count) {
        std::vector<RStmt> body;
        for (int i = 0; i < count; ++i) body.push_back(Statement(nesting));
        return body;
    }

    // A full tree, deep enough that the registers for intermediate values run out.
    RExprPtr Deep(int depth) {
        if (depth == 0) return Leaf();
        static const RExpr::Kind kOps[] = {RExpr::kAdd, RExpr::kSub, RExpr::kMul, RExpr::kDiv};
        // Nine times in ten only the first three operators are offered, so a node is a division
        // with a chance of 2.5%. Deep(5) has 31 operators, and more divisions would make a zero
        // divisor likely in nearly every such tree.
        RExpr::Kind op = kOps[Pick(rng, Chance(rng, 90) ? 3 : 4)];
        return Node(op, Deep(depth - 1), Deep(depth - 1));
    }

    // One call gives one statement, which may hold others. Statements that need several in a row
    // are wrapped in an if that holds, so Block can count and append them like the rest.
    RStmt Statement(int nesting) {
        if (Chance(rng, 4)) return {RStmt::kOutput, 0, Deep(5), {}, {}, {}};
        if (Chance(rng, 3)) return {RStmt::kAssign, Assignable(), Deep(5), {}, {}, {}};
        // From nesting 2 on, only choices 0 to 5 are offered, which leaves out If and Loop, the
        // two that call back into Block. This bounds both the recursion and the number of nested
        // loops.
        int choice = static_cast<int>(Pick(rng, nesting >= 2 ? 6 : 10));
        if (choice <= 2) return Assign(1 + static_cast<int>(Pick(rng, 3)));
        if (choice <= 4)
            return {RStmt::kOutput, 0, Expr(1 + static_cast<int>(Pick(rng, 3))), {}, {}, {}};
        if (choice == 5) return Chance(rng, 50) ? SmallIf() : Related();
        if (choice <= 7) return If(nesting);
        return Loop(nesting);
    }

    // Statements in a row that share a part, with assignments between them to
    // a variable the part reads (and to others), and outputs, which use the
    // registers a kept part may be in.
    RStmt Related() {
        RExprPtr part = Expr(2);
        // The condition 0 = 0 holds, so the run executes exactly once. The if is only there to
        // return several statements as one.
        RStmt run{RStmt::kIf, 0, {}, {RCond::kEq, Num(0), Num(0)}, {}, {}};
        int steps = 2 + static_cast<int>(Pick(rng, 4));
        for (int i = 0; i < steps; ++i) {
            switch (Pick(rng, 5)) {
            case 0:
                run.body.push_back(
                    {RStmt::kOutput, 0, Node(RExpr::kAdd, part, Leaf()), {}, {}, {}});
                break;
            case 1: run.body.push_back(Assign(1)); break;
            case 2: { // the digit loop's pair: a remainder and then the quotient
                int v = Assignable();
                RExprPtr c = Num(SpecialConstant(rng));
                RExprPtr q = Node(RExpr::kDiv, Var(v), c);
                // The remainder must come before v is overwritten: v = 127 and c = 10 give 7 here
                // and then v = 12. If the drawn target is v itself, the quotient is taken from the
                // remainder instead, which is still a valid program.
                run.body.push_back({RStmt::kAssign,
                                    Assignable(),
                                    Node(RExpr::kSub, Var(v), Node(RExpr::kMul, q, c)),
                                    {},
                                    {},
                                    {}});
                // q is the same node as in the remainder, but it is evaluated anew with the value
                // v has at this point.
                run.body.push_back({RStmt::kAssign, v, q, {}, {}, {}});
                break;
            }
            default:
                run.body.push_back(
                    {RStmt::kAssign, Assignable(), Node(RExpr::kMul, part, Leaf()), {}, {}, {}});
            }
        }
        return run;
    }

    // if c then v := e [else v := e'] fi with a small e: a conditional move.
    RStmt SmallIf() {
        RStmt s{RStmt::kIf, 0, {}, Cond(), {}, {}};
        RStmt then = Assign(1);
        s.body.push_back(then);
        if (Chance(rng, 50)) {
            RStmt other = Assign(1);
            // Both branches must assign the same variable to match the conditional move form. The
            // expression is kept, so it may still read the variable first drawn for this
            // assignment.
            other.var = then.var;
            s.elseBody.push_back(other);
        }
        return s;
    }

    RStmt If(int nesting) {
        RStmt s{RStmt::kIf, 0, {}, Cond(), {}, {}};
        s.body = Block(nesting + 1, 1 + static_cast<int>(Pick(rng, 2)));
        if (Chance(rng, 50)) s.elseBody = Block(nesting + 1, 1 + static_cast<int>(Pick(rng, 2)));
        return s;
    }

    // while v < N do ...; v := v + 1 od, or while v <> 0 do ...; v := v / D od
    // after v := a value; the body never assigns v.
    RStmt Loop(int nesting) {
        // Drawn while the variables of enclosing loops are frozen, so an inner loop cannot reset
        // an outer counter.
        int v = Assignable();
        RStmt loop{RStmt::kWhile, 0, {}, {}, {}, {}};
        RStmt step{RStmt::kAssign, v, {}, {}, {}, {}};
        RStmt start{RStmt::kAssign, v, {}, {}, {}, {}};
        if (Chance(rng, 50)) {
            start.expr = Num(0);
            // The limit is 1 to 5 and v starts at 0, so the body runs that many times.
            loop.cond = {RCond::kLt, Var(v), Num(1 + static_cast<int64_t>(Pick(rng, 5)))};
            step.expr = Node(RExpr::kAdd, Var(v), Num(1));
        } else {
            // A start value of zero is possible, and then the body does not run at all.
            start.expr = Num(EdgeConstant(rng));
            loop.cond = {RCond::kNe, Var(v), Num(0)};
            // Each divisor has a magnitude of at least 2, so the quotient shrinks to zero: 100 by
            // 10 goes 10, 1, 0 in three rounds. The longest case, INT64_MIN by 2, takes 64 rounds.
            // A divisor of 1 or -1 here would loop forever.
            static const int64_t kDivisors[] = {2, -2, 4, 10, -10, 3, 1 << 20};
            step.expr = Node(RExpr::kDiv, Var(v), Num(kDivisors[Pick(rng, std::size(kDivisors))]));
        }
        // Freezing covers only the generation of the body. Without it, an assignment in the body
        // could reset v and the loop might not end.
        frozen.push_back(v);
        loop.body = Block(nesting + 1, 1 + static_cast<int>(Pick(rng, 3)));
        frozen.pop_back();
        // The step goes last and directly into the body, past the freeze, so each round changes v
        // exactly once.
        loop.body.push_back(step);
        // The start and the loop go out as one if that always holds.
        RStmt wrapper{RStmt::kIf, 0, {}, {RCond::kEq, Num(0), Num(0)}, {start, loop}, {}};
        return wrapper;
    }
};

// ---- Writing out ----

int Precedence(const RExpr& e) {
    switch (e.kind) {
    case RExpr::kAdd:
    case RExpr::kSub: return 1;
    case RExpr::kMul:
    case RExpr::kDiv: return 2;
    default: return 3;
    }
}

// Collects the program as a flat list of words, and ProgramRows puts the spaces and line breaks
// between them. Brackets are written only where leaving them out could change how the text is
// read.
struct Writer {
    const RProgram& program;
    std::vector<std::string> words;

    void Number(int64_t v) {
        // The magnitude of INT64_MIN does not fit in a signed 64-bit number, so it is written as a
        // bracketed subtraction. This branch must come first, since negating v below would
        // overflow.
        if (v == INT64_MIN) {
            for (const char* w : {"(", "-9223372036854775807", "-", "1", ")"}) words.push_back(w);
        } else if (v < 0) {
            words.push_back("-" + std::to_string(-v));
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
        // Indexed by the kind of the node, so the order must match RExpr::Kind. The three empty
        // entries stand for kNum, kVar and kNeg, which return before the table is used.
        static const char* const kOps[] = {"", "", "", "+", "-", "*", "/"};
        switch (e.kind) {
        case RExpr::kNum: return Number(e.value);
        case RExpr::kVar: words.push_back(program.names[static_cast<size_t>(e.var)]); return;
        case RExpr::kNeg:
            words.push_back("-");
            // A number gets brackets too, so that negating 5 gives - ( 5 ) and stays distinct from
            // the constant -5.
            return Operand(*e.lhs, Precedence(*e.lhs) < 3 || e.lhs->kind == RExpr::kNum);
        default:
            // Left-associative: the right operand needs brackets at the same level.
            Operand(*e.lhs, Precedence(*e.lhs) < Precedence(e));
            words.push_back(kOps[e.kind]);
            // So a - (b - c) keeps its brackets, while (a - b) - c is written without them. A
            // negative constant on the right is bracketed as well, which avoids two signs in a
            // row, as in a - ( -5 ).
            Operand(*e.rhs, Precedence(*e.rhs) <= Precedence(e) ||
                                (e.rhs->kind == RExpr::kNum && e.rhs->value < 0));
        }
    }

    void Cond(const RCond& c) {
        // Indexed by c.rel, so the order must match RCond::Rel.
        static const char* const kRels[] = {"=", "<>", "<", ">", "<=", ">="};
        Expr(*c.lhs);
        words.push_back(kRels[c.rel]);
        Expr(*c.rhs);
    }

    void Block(const std::vector<RStmt>& body) {
        for (size_t i = 0; i < body.size(); ++i) {
            // The semicolon separates statements and does not end them, so none follows the last
            // one.
            if (i > 0) words.push_back(";");
            Statement(body[i]);
        }
    }

    void Statement(const RStmt& s) {
        switch (s.kind) {
        case RStmt::kAssign:
            words.push_back(program.names[static_cast<size_t>(s.var)]);
            words.push_back(":=");
            return Expr(*s.expr);
        case RStmt::kOutput:
            words.push_back("output");
            words.push_back("(");
            Expr(*s.expr);
            words.push_back(")");
            return;
        case RStmt::kWhile:
            words.push_back("while");
            Cond(s.cond);
            words.push_back("do");
            Block(s.body);
            words.push_back("od");
            return;
        case RStmt::kIf:
            words.push_back("if");
            Cond(s.cond);
            words.push_back("then");
            Block(s.body);
            if (!s.elseBody.empty()) {
                words.push_back("else");
                Block(s.elseBody);
            }
            words.push_back("fi");
            return;
        }
    }
};

// ---- Evaluation ----

struct Stop {};

// Runs the tree directly. Stop is thrown from any depth of expressions and blocks and leaves the
// output collected so far in outcome.
struct Evaluator {
    std::vector<int64_t> vars;
    Outcome outcome;

    // Sums, differences and products are computed unsigned, where overflow wraps, since signed
    // overflow is undefined in C++. INT64_MAX + 1 thus becomes INT64_MIN.
    int64_t Value(const RExpr& e) {
        switch (e.kind) {
        case RExpr::kNum: return e.value;
        case RExpr::kVar: return vars[static_cast<size_t>(e.var)];
        case RExpr::kNeg: return static_cast<int64_t>(0 - static_cast<uint64_t>(Value(*e.lhs)));
        default: break;
        }
        uint64_t a = static_cast<uint64_t>(Value(*e.lhs));
        uint64_t b = static_cast<uint64_t>(Value(*e.rhs));
        switch (e.kind) {
        case RExpr::kAdd: return static_cast<int64_t>(a + b);
        case RExpr::kSub: return static_cast<int64_t>(a - b);
        case RExpr::kMul: return static_cast<int64_t>(a * b);
        default: break;
        }
        if (b == 0) throw Stop{};
        // INT64_MIN / -1 would overflow in the signed division below. Subtracting from zero wraps
        // instead: it gives INT64_MIN again, and 7 gives -7 as usual.
        if (static_cast<int64_t>(b) == -1) return static_cast<int64_t>(0 - a);
        // Signed division cuts toward zero, so -7 / 2 is -3. The operands must be cast back first,
        // because an unsigned division would give another result for negative values.
        return static_cast<int64_t>(a) / static_cast<int64_t>(b);
    }

    bool Holds(const RCond& c) {
        int64_t a = Value(*c.lhs), b = Value(*c.rhs);
        switch (c.rel) {
        case RCond::kEq: return a == b;
        case RCond::kNe: return a != b;
        case RCond::kLt: return a < b;
        case RCond::kGt: return a > b;
        case RCond::kLe: return a <= b;
        case RCond::kGe: break;
        }
        return a >= b;
    }

    void Block(const std::vector<RStmt>& body) {
        for (const RStmt& s : body) Statement(s);
    }

    void Statement(const RStmt& s) {
        switch (s.kind) {
        case RStmt::kAssign: vars[static_cast<size_t>(s.var)] = Value(*s.expr); return;
        // The value is computed before anything is appended, so an output that divides by zero
        // adds no partial line.
        case RStmt::kOutput: outcome.out += std::to_string(Value(*s.expr)) + "\n"; return;
        case RStmt::kWhile:
            while (Holds(s.cond)) Block(s.body);
            return;
        case RStmt::kIf: return Holds(s.cond) ? Block(s.body) : Block(s.elseBody);
        }
    }
};

} // namespace

RProgram RandomProgram(Rng& rng) {
    // The largest count drawn below is 16, which is exactly the length of this table. A larger
    // count needs more names.
    static const char* const kNames[] = {"a", "b", "c", "d", "e", "f", "g", "h",
                                         "k", "m", "n", "p", "q", "r", "s", "t"};
    RProgram program;
    // Up to sixteen variables: beyond nine, some of them live in memory.
    int count =
        Chance(rng, 50) ? 4 + static_cast<int>(Pick(rng, 5)) : 10 + static_cast<int>(Pick(rng, 7));
    for (int i = 0; i < count; ++i) program.names.push_back(kNames[i]);
    Generator gen{rng, count, {}};
    // A variable that gets no first assignment is still read by later statements. Evaluate starts
    // variables at zero, so the expected result counts on that value.
    for (int i = 0; i < count; ++i)
        if (Chance(rng, 60))
            program.body.push_back({RStmt::kAssign, i, Num(EdgeConstant(rng)), {}, {}, {}});
    int statements = 4 + static_cast<int>(Pick(rng, 10));
    for (int i = 0; i < statements; ++i) program.body.push_back(gen.Statement(0));
    // Printing about half of the variables at the end reveals wrong values that no earlier output
    // would have shown.
    for (int i = 0; i < count; ++i)
        if (Chance(rng, 50)) program.body.push_back({RStmt::kOutput, 0, Var(i), {}, {}, {}});
    return program;
}

std::vector<std::string> ProgramRows(const RProgram& program) {
    Writer w{program, {"begin"}};
    w.Block(program.body);
    w.words.push_back("end");
    std::vector<std::string> rows(1);
    for (const std::string& word : w.words) {
        // The 1 is for the space before the word. A row of 70 characters still takes a word of 7,
        // making 78, while a word of 8 starts a new row. Words are not split, so each token stays
        // on one row.
        if (rows.back().size() + 1 + word.size() > 78) rows.emplace_back();
        if (!rows.back().empty()) rows.back() += ' ';
        rows.back() += word;
    }
    return rows;
}

// Counts tokens from the text alone, so its result can differ from the number of words in Writer:
// -5 is one word there but two tokens here. The row x := -5 gives four.
int TokenCount(const std::vector<std::string>& rows) {
    int count = 0;
    for (const std::string& row : rows) {
        for (size_t i = 0; i < row.size();) {
            if (row[i] == ' ') {
                ++i;
                continue;
            }
            ++count;
            // The cast is needed because isalnum is undefined for negative char values other than
            // EOF.
            bool word = std::isalnum(static_cast<unsigned char>(row[i])) != 0;
            size_t j = i + 1;
            if (word) {
                while (j < row.size() &&
                       (std::isalnum(static_cast<unsigned char>(row[j])) || row[j] == '_'))
                    ++j;
            } else if (j < row.size() && (row.substr(i, 2) == ":=" || row.substr(i, 2) == "<>" ||
                                          row.substr(i, 2) == "<=" || row.substr(i, 2) == ">=")) {
                // Takes the second character of a two-character sign, so := counts once. Any other
                // sign is a token of one character.
                ++j;
            }
            i = j;
        }
    }
    return count;
}

Outcome Evaluate(const RProgram& program) {
    Evaluator ev{std::vector<int64_t>(program.names.size(), 0), {}};
    try {
        ev.Block(program.body);
    } catch (const Stop&) {
        // The output printed before the division stays in the outcome, so a caller can check both
        // the text and the stop.
        ev.outcome.dividedByZero = true;
    }
    return ev.outcome;
}

} // namespace tooltest
