/*
 * Answers questions about expression trees by walking them recursively, and counts how often each
 * part of a scope will be asked for. The remainder matchers compare subtrees by structure; Need
 * and Parts try them in the same order, so register estimates and ask counts take a node apart
 * alike. Repeats names a part by a text key that includes how often its variables have been
 * assigned so far. Add and Assigned therefore have to follow statement order; after that Asked
 * lowers the counts and Opened raises them.
 */
#include "compiler/exprinfo.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace ternok::tools {

bool IsNum(const Expr& e) { return e.kind == ExprKind::Num; }
bool IsLeaf(const Expr& e) { return e.kind == ExprKind::Num || e.kind == ExprKind::Var; }

bool Reads(const Expr& e, int var) {
    if (e.kind == ExprKind::Var) return e.var == var;
    if (e.kind == ExprKind::Num) return false;
    // A negation has no rhs, so the right side is tested before it is followed, here and in the
    // other walks.
    return Reads(*e.lhs, var) || (e.rhs && Reads(*e.rhs, var));
}

bool CanTrap(const Expr& e) {
    if (IsLeaf(e)) return false;
    // x / y and x / 0 stop here; x / 5 goes on to its dividend, which may hold a division of its
    // own.
    if (e.kind == ExprKind::Div && !(IsNum(*e.rhs) && e.rhs->value != 0)) return true;
    return CanTrap(*e.lhs) || (e.rhs && CanTrap(*e.rhs));
}

int Size(const Expr& e) {
    if (IsLeaf(e)) return 1;
    return 1 + Size(*e.lhs) + (e.rhs ? Size(*e.rhs) : 0);
}

namespace {

// Order matters here: a + b and b + a differ, though Repeats gives them one key.
bool Same(const Expr& a, const Expr& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == ExprKind::Num) return a.value == b.value;
    if (a.kind == ExprKind::Var) return a.var == b.var;
    if (!Same(*a.lhs, *b.lhs)) return false;
    return !a.rhs || Same(*a.rhs, *b.rhs);
}

// The k of c = ±2^k, k >= 1.
std::optional<int> PowerOfTwo(int64_t c) {
    // Negated as unsigned, since the lowest int64_t has no positive counterpart: its magnitude
    // 2^63 gives k = 63, and -8 gives 3.
    uint64_t magnitude = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
    if (magnitude < 2 || !std::has_single_bit(magnitude)) return std::nullopt;
    return std::countr_zero(magnitude);
}

} // namespace

std::optional<Remainder> MatchRemainder(const Expr& e) {
    if (e.kind != ExprKind::Sub || e.rhs->kind != ExprKind::Mul) return std::nullopt;
    const Expr& product = *e.rhs;
    for (const auto& [quotient, factor] : {std::pair{product.lhs.get(), product.rhs.get()},
                                           {product.rhs.get(), product.lhs.get()}}) {
        if (quotient->kind != ExprKind::Div || !IsNum(*factor) || !IsNum(*quotient->rhs)) continue;
        // The signs must agree too: x - x / 8 * 8 matches with k = 3, x - x / 8 * -8 does not.
        if (quotient->rhs->value != factor->value || !Same(*quotient->lhs, *e.lhs)) continue;
        if (auto k = PowerOfTwo(factor->value)) return Remainder{e.lhs.get(), *k};
    }
    return std::nullopt;
}

std::optional<Modulo> MatchModulo(const Expr& e) {
    std::optional<Modulo> m = MatchAnyRemainder(e);
    // A numeric divisor is refused even when it is no power of two, so x - x / 7 * 7 is worked out
    // as an ordinary subtraction.
    return m && !IsNum(*m->b) ? m : std::nullopt;
}

std::optional<Modulo> MatchAnyRemainder(const Expr& e) {
    if (e.kind != ExprKind::Sub || e.rhs->kind != ExprKind::Mul) return std::nullopt;
    const Expr& product = *e.rhs;
    for (const auto& [quotient, factor] : {std::pair{product.lhs.get(), product.rhs.get()},
                                           {product.rhs.get(), product.lhs.get()}}) {
        if (quotient->kind != ExprKind::Div) continue;
        if (!Same(*quotient->rhs, *factor) || !Same(*quotient->lhs, *e.lhs)) continue;
        return Modulo{e.lhs.get(), factor, quotient};
    }
    return std::nullopt;
}

namespace {

// Two sides needing 2 each take 3, as the first result occupies a register meanwhile; 3 and 1 take
// 3 if the larger goes first. A leaf side adds nothing, but the result itself needs 1.
int PairNeed(int l, int r) {
    if (l == 0 || r == 0) return std::max({1, l, r});
    return l == r ? l + 1 : std::max(l, r);
}

} // namespace

int Need(const Expr& e) {
    if (IsLeaf(e)) return 0;
    if (auto rem = MatchRemainder(e)) return std::max(1, Need(*rem->a));
    if (auto mod = MatchModulo(e)) return PairNeed(Need(*mod->a), Need(*mod->b));
    if (!e.rhs) return std::max(1, Need(*e.lhs));
    return PairNeed(Need(*e.lhs), Need(*e.rhs));
}

// ---- Repeated parts ----

const std::string& Repeats::Key(const Expr& e) {
    // The key is fixed when a node is first seen, so a later Assigned does not change it.
    auto found = keys_.find(&e);
    if (found != keys_.end()) return found->second;
    std::string key;
    switch (e.kind) {
    case ExprKind::Num: key = '#' + std::to_string(e.value); break;
    case ExprKind::Var:
        // With variable 0, x + 1 is "(+#1 v0.0)" before an assignment to x and "(+#1 v0.1)" after
        // it.
        key = 'v' + std::to_string(e.var) + '.' + std::to_string(assigned_[e.var]);
        break;
    case ExprKind::Neg: key = "(-" + Key(*e.lhs) + ")"; break;
    case ExprKind::Add: key = BinaryKey('+', e, true); break;
    case ExprKind::Sub: key = BinaryKey('-', e, false); break;
    case ExprKind::Mul: key = BinaryKey('*', e, true); break;
    case ExprKind::Div: key = BinaryKey('/', e, false); break;
    }
    return keys_.emplace(&e, std::move(key)).first->second;
}

// The operands of an operation that commutes in one order, so that a + b
// and b + a are one part.
std::string Repeats::BinaryKey(char op, const Expr& e, bool commutes) {
    std::string l = Key(*e.lhs), r = Key(*e.rhs);
    if (commutes && r < l) std::swap(l, r);
    return std::string{'(', op} + l + ' ' + r + ')';
}

namespace {

// The parts whose values working out `e` asks for: a remainder pattern asks
// for its dividend (and divisor) once.
std::vector<const Expr*> Parts(const Expr& e) {
    if (auto rem = MatchRemainder(e)) return {rem->a};
    if (auto mod = MatchModulo(e)) return {mod->a, mod->b};
    if (!e.rhs) return {e.lhs.get()};
    return {e.lhs.get(), e.rhs.get()};
}

} // namespace

// Every occurrence is one ask; only the first is counted as worked out.
void Repeats::Add(const Expr& e) {
    // For x * y + 1 occurring twice, the sum counts 2 and x * y only 1. Key still runs over the
    // whole second tree, which fixes the keys of its inner nodes before later assignments.
    if (IsLeaf(e) || ++left_[Key(e)] > 1) return;
    for (const Expr* part : Parts(e)) Add(*part);
}

void Repeats::Assigned(int var) { ++assigned_[var]; }

int Repeats::Left(const Expr& e) {
    auto found = left_.find(Key(e));
    return found == left_.end() ? 0 : found->second;
}

void Repeats::Asked(const Expr& e) { --left_[Key(e)]; }

void Repeats::Opened(const Expr& e) {
    // Only the direct parts are raised; deeper ones follow when those parts are themselves opened
    // again.
    if (opened_.insert(Key(e)).second) return; // the working out that Add counted
    for (const Expr* part : Parts(e))
        if (!IsLeaf(*part)) ++left_[Key(*part)];
}

// Keys are cached by node address and the assignment counts restart at 0, so all four tables have
// to go together; a key left over could match a different value.
void Repeats::Clear() {
    keys_.clear();
    left_.clear();
    opened_.clear();
    assigned_.clear();
}

} // namespace ternok::tools
