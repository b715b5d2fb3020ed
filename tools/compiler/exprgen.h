// Expressions into registers. Variables and constants are used in place as
// operands; intermediate values live in a pool of registers, the side that
// needs more of them first, and go to the stack only when the pool runs
// out. Within one scope (a run of assignments and outputs, or a condition)
// a part that occurs twice is computed once, for as long as no variable it
// reads is assigned.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compiler/arith.h"
#include "compiler/ast.h"
#include "compiler/exprinfo.h"
#include "compiler/runtime.h"
#include "compiler/x86.h"

namespace ternok::tools {

// The condition code under which a comparison's flags say `rel` holds.
Cc CcFor(Relation rel);

// The flags a comparison left, or its outcome when both sides are constants.
struct Flags {
    Cc cc; // the condition code for "true"
    std::optional<bool> constant;
};

// An expression of a run of statements, and the variable its statement
// assigns (NoVariable for an output).
constexpr int NoVariable = -1;
struct ScopeRoot {
    const Expr* expr;
    int assigns = NoVariable;
};

class ExprGen {
  public:
    // `vars` says where each variable lives; `pool` are the registers free
    // for intermediate values (never rax or rdx); a division by zero goes to
    // the stop of its row in `stops`.
    ExprGen(Assembler& as, OutOfLine& cold, const std::vector<Operand>& vars, std::vector<Reg> pool,
            DivZeroStops& stops);

    // The value of `e` into `acc`, which the caller owns and which `e` does
    // not read (it may be a variable's register that `e` does not mention).
    void Into(const Expr& e, Reg acc);

    // acc = acc op other, or acc = other op acc when `acc_is_lhs` is false,
    // for the operation of the node `op` (its kind, and its row for a division).
    void ApplyExpr(const Expr& op, Reg acc, const Expr& other, bool acc_is_lhs);

    // Sets the flags for the condition.
    Flags Compare(const Condition& c);

    // The operand of a variable or a number.
    Operand Leaf(const Expr& e) const;

    Reg Alloc();
    void Free(Reg r);
    int FreeCount() const { return static_cast<int>(free_.size()); }
    // All the free registers, taken for variables, and given back.
    std::vector<Reg> TakeAllFree() { return std::exchange(free_, {}); }
    void GiveBack(std::vector<Reg> regs) { free_ = std::move(regs); }

    // acc = acc + other, in one lea when other is x * 2, 4 or 8 (times 3, 5
    // or 9); false when it is not of that form.
    bool AddScaled(Reg acc, const Expr& other);

    // Repeated parts are looked for in `roots` until EndScope.
    void BeginScope(const std::vector<ScopeRoot>& roots);
    void EndScope();
    // Whether the value of `e` is kept in a register.
    bool IsKept(const Expr& e);
    // `e` is worked out from its parts by a form of the caller's own, not
    // through Into: the asks of its parts are counted as they are.
    void Through(const Expr& e);
    // The variable was assigned: what was computed from it is gone.
    void Forget(int var);
    // The registers were changed (by the output routine).
    void ForgetIn(std::initializer_list<Reg> regs);

  private:
    // Computes a part that is not kept, and gives up the kept parts it used
    // for the last time.
    void Compute(const Expr& e, Reg acc);
    void Work(const Expr& e, Reg acc);
    void Binary(const Expr& e, Reg acc);
    void LeafPair(const Expr& e, Reg acc);
    void Pair(const Expr& e, Reg acc);
    void ModuloInto(const Modulo& m, Reg acc);
    void Apply(const Expr& op, Reg acc, Operand operand, bool acc_is_lhs);
    // By the number on the division's right; a division by 0 goes to its stop.
    void DivideBy(Reg acc, const Expr& division);
    static DivisionFacts Facts(const Expr& dividend, const Expr& divisor);
    // A variable, a number or a kept part: an operand as it stands. Take
    // counts one ask of a kept part and holds its register until the part
    // that took it is computed, so that nothing computed meanwhile can give
    // it up.
    bool InPlace(const Expr& e);
    std::optional<Operand> Take(const Expr& e);
    // A variable, or a part that is asked for again, kept now if it was not:
    // a register to read. Nothing for other parts.
    std::optional<Operand> Shared(const Expr& e);
    void ReleaseUsed();

    Assembler& as_;
    OutOfLine& cold_;
    const std::vector<Operand>& vars_;
    std::vector<Reg> free_;
    DivZeroStops& stops_;

    Repeats repeats_;
    struct Kept {
        Reg reg;
        const Expr* expr;
    };
    std::unordered_map<std::string, Kept> kept_;
    std::vector<Reg> held_; // kept parts taken by a computation not yet done
};

} // namespace ternok::tools
