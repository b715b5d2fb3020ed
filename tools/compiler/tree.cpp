/*
 * Computes constants and handles expression and statement trees by plain recursion. Fold takes its
 * results from Arithmetic and puts number nodes in place of operations, while the Clone overloads
 * call one another to copy whole statements. Assigned produces marks indexed by variable number,
 * the form ReadsAny expects. An operator node must have a left operand, and the right one may be
 * absent only for a negation.
 */
#include "compiler/tree.h"

namespace ternok::tools {

namespace {

// Sums are formed unsigned because signed overflow is undefined in C++: INT64_MAX + 1 becomes 2^63
// and comes back as INT64_MIN.
int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }

void MarkAssigned(const std::vector<Stmt>& body, std::vector<bool>& marks) {
    for (const Stmt& s : body) {
        if (s.kind == StmtKind::Assign) marks[static_cast<size_t>(s.var)] = true;
        MarkAssigned(s.body, marks);
        MarkAssigned(s.else_body, marks);
    }
}

} // namespace

std::optional<int64_t> Arithmetic(ExprKind op, int64_t a, int64_t b) {
    uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    switch (op) {
    case ExprKind::Add: return Wrap(ua + ub);
    case ExprKind::Sub: return Wrap(ua - ub);
    case ExprKind::Mul: return Wrap(ua * ub);
    case ExprKind::Div:
        // Dividing by -1 is done as a negation, since INT64_MIN / -1 has no int64_t result and
        // must not reach the division below.
        if (b == -1) return Wrap(0 - ua);
        if (b == 0) return std::nullopt;
        return a / b;
    case ExprKind::Neg: return Wrap(0 - ua);
    case ExprKind::Num:
    case ExprKind::Var: break;
    }
    return std::nullopt;
}

ExprPtr NumExpr(int64_t value) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Num;
    e->value = value;
    return e;
}

ExprPtr VarExpr(int var) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Var;
    e->var = var;
    return e;
}

ExprPtr NodeExpr(ExprKind kind, ExprPtr lhs, ExprPtr rhs, int line) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->lhs = std::move(lhs);
    e->rhs = std::move(rhs);
    e->line = line;
    return e;
}

// Child pointers own their nodes, so a copy has to be built field by field; a field added to Expr
// must be added here too.
ExprPtr Clone(const Expr& e) {
    auto c = std::make_unique<Expr>();
    c->kind = e.kind;
    c->value = e.value;
    c->var = e.var;
    c->line = e.line;
    c->col = e.col;
    c->lo = e.lo;
    c->hi = e.hi;
    if (e.lhs) c->lhs = Clone(*e.lhs);
    if (e.rhs) c->rhs = Clone(*e.rhs);
    return c;
}

bool SameExpr(const Expr& a, const Expr& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == ExprKind::Num) return a.value == b.value;
    if (a.kind == ExprKind::Var) return a.var == b.var;
    if (!SameExpr(*a.lhs, *b.lhs)) return false;
    // Equal kinds have the same operands present, so testing a.rhs covers b as well. Operand order
    // counts, and rows and columns do not.
    return !a.rhs || SameExpr(*a.rhs, *b.rhs);
}

// The round is copied along with the rest; UnrollShortLoops overwrites it on the copies it makes.
Stmt Clone(const Stmt& s) {
    Stmt c;
    c.kind = s.kind;
    c.line = s.line;
    c.var = s.var;
    if (s.expr) c.expr = Clone(*s.expr);
    c.cond.rel = s.cond.rel;
    if (s.cond.lhs) c.cond.lhs = Clone(*s.cond.lhs);
    if (s.cond.rhs) c.cond.rhs = Clone(*s.cond.rhs);
    c.body = Clone(s.body);
    c.else_body = Clone(s.else_body);
    c.round = s.round;
    return c;
}

std::vector<Stmt> Clone(const std::vector<Stmt>& body) {
    std::vector<Stmt> c;
    c.reserve(body.size());
    for (const Stmt& s : body) c.push_back(Clone(s));
    return c;
}

// Operands go first, so 2 * 3 + 4 becomes 6 + 4 and then 10 in one call. The caller's pointer is
// replaced, which destroys the old node and any reference into it.
void Fold(ExprPtr& e) {
    if (e->lhs) Fold(e->lhs);
    if (e->rhs) Fold(e->rhs);
    if (e->kind == ExprKind::Neg && e->lhs->kind == ExprKind::Num) {
        // Arithmetic always has a result for Neg and ignores its third argument, so the
        // dereference cannot meet an empty optional.
        e = NumExpr(*Arithmetic(ExprKind::Neg, e->lhs->value, 0));
        return;
    }
    if (!e->rhs || e->lhs->kind != ExprKind::Num || e->rhs->kind != ExprKind::Num) return;
    // With no result the node stays as it is and keeps its line for the run-time message.
    if (auto v = Arithmetic(e->kind, e->lhs->value, e->rhs->value)) e = NumExpr(*v);
}

// Variable numbers index the marks unchecked, so var_count must exceed every one of them.
// Assignments in branches and loops count whether or not they would run.
std::vector<bool> Assigned(const std::vector<Stmt>& body, size_t var_count) {
    std::vector<bool> marks(var_count, false);
    MarkAssigned(body, marks);
    return marks;
}

bool ReadsAny(const Expr& e, const std::vector<bool>& vars) {
    if (e.kind == ExprKind::Var) return vars[static_cast<size_t>(e.var)];
    if (e.kind == ExprKind::Num) return false;
    return ReadsAny(*e.lhs, vars) || (e.rhs && ReadsAny(*e.rhs, vars));
}

} // namespace ternok::tools
