#include "compiler/codegen.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "compiler/arith.h"
#include "compiler/exprgen.h"
#include "compiler/exprinfo.h"
#include "compiler/optimise.h"
#include "compiler/promote.h"
#include "compiler/ranges.h"
#include "compiler/runtime.h"
#include "compiler/x86.h"

namespace ternok::tools {

namespace {

// Registers that hold the most used variables, the most used first. The
// runtime's output routine keeps them, and neither syscall nor division
// touches them. RBP and R13 come after the others: as the base of an address
// they need a displacement, which makes lea slower. The last three go to
// variables only in a program of more than nine, which then has fewer
// registers for intermediate values.
constexpr Reg VarRegs[] = {RBX, R12, R14, R15, R8, R9, R10, R13, RBP, RSI, RDI, R11};
// The register for intermediate values that no variable takes, besides the
// variables' registers that are left over.
constexpr Reg TempReg = RCX;

// An if whose branches only assign a small expression that cannot stop the
// program becomes a conditional move: both values are computed, and no
// branch is left to be mispredicted.
constexpr int MaxMovedSize = 7;

// Loop heads start on a 32-byte boundary: at 16 bytes into a 64-byte line a
// loop of sixteen instructions ran a third slower than at 0 or 32.
constexpr int LoopAlign = 32;

Operand R(Reg r) { return Operand::R(r); }

// ---- Which variables get registers ----

// How much one use of a variable at loop depth `depth` weighs: each loop
// level counts eight times the one around it.
uint64_t UseWeight(int depth) { return uint64_t{1} << (3 * std::min(depth, 20)); }

void AddUses(const Expr& e, int depth, std::vector<uint64_t>& weights) {
    if (e.kind == ExprKind::Var) weights[static_cast<size_t>(e.var)] += UseWeight(depth);
    if (e.lhs) AddUses(*e.lhs, depth, weights);
    if (e.rhs) AddUses(*e.rhs, depth, weights);
}

// A while's condition is evaluated as often as its body runs.
void AddUses(const std::vector<Stmt>& body, int depth, std::vector<uint64_t>& weights) {
    for (const Stmt& s : body) {
        int inner = s.kind == StmtKind::While ? depth + 1 : depth;
        if (s.kind == StmtKind::Assign) weights[static_cast<size_t>(s.var)] += UseWeight(depth);
        if (s.expr) AddUses(*s.expr, depth, weights);
        if (s.cond.lhs) AddUses(*s.cond.lhs, inner, weights);
        if (s.cond.rhs) AddUses(*s.cond.rhs, inner, weights);
        AddUses(s.body, inner, weights);
        AddUses(s.else_body, inner, weights);
    }
}

// How often each variable is used, weighted by loop depth: the heaviest
// ones are kept in registers.
std::vector<uint64_t> UseWeights(const Program& program) {
    std::vector<uint64_t> weights(program.vars.size(), 0);
    AddUses(program.body, 0, weights);
    return weights;
}

// Whether `e` can be computed in v's own register, step by step from v:
// v appears once, at the start of a chain of operations whose other
// operands do not read v.
bool Chains(const Expr& e, int v) {
    if (e.kind == ExprKind::Var) return e.var == v;
    if (e.kind == ExprKind::Num) return false;
    if (auto rem = MatchRemainder(e)) return Chains(*rem->a, v);
    if (e.kind == ExprKind::Neg) return Chains(*e.lhs, v);
    return (Chains(*e.lhs, v) && !Reads(*e.rhs, v)) || (Chains(*e.rhs, v) && !Reads(*e.lhs, v));
}

// The assignment a branch of an if consists of, when it can be moved.
const Stmt* MovableAssignment(const std::vector<Stmt>& branch) {
    if (branch.size() != 1 || branch[0].kind != StmtKind::Assign) return nullptr;
    const Expr& e = *branch[0].expr;
    return CanTrap(e) || Size(e) > MaxMovedSize ? nullptr : &branch[0];
}

class Generator {
  public:
    Generator(const Program& program, int64_t data_addr) : program_(program) {
        RuntimeData data{data_addr, data_addr + 8, 0};
        PlaceVariables(data_addr + 16);
        data.buffer = data_addr + static_cast<int64_t>(data_file_size_);
        rt_ = DeclareRuntime(as_, data);
        stops_.emplace(as_, rt_.div_zero);
        expr_.emplace(as_, cold_, vars_, Pool(), *stops_);
    }

    MachineCode Run() {
        as_.BeginRoutine("main", Entry::Start);
        as_.Row(program_.begin_line);
        EmitStart(as_, rt_);
        for (size_t v = 0; v < vars_.size(); ++v) {
            Operand loc = vars_[v];
            if (loc.IsReg()) as_.MovImm(loc.reg(), 0);
            as_.Place(static_cast<int>(v),
                      loc.IsReg() ? Location{false, loc.reg()} : Location{true, loc.mem.disp});
        }
        Block(program_.body);
        as_.Row(program_.end_line);
        EmitExit(as_, rt_);
        cold_.Emit(as_);
        stops_->Emit();
        EmitRuntime(as_, rt_);
        std::vector<uint8_t> text = as_.Finish();
        return {std::move(text), as_.map(), data_file_size_ + static_cast<size_t>(OutBufferSize),
                RuntimeSymbols(rt_.data), program_.vars};
    }

  private:
    // ---- Variables ----

    void PlaceVariables(int64_t addr) {
        std::vector<uint64_t> weight = UseWeights(program_);
        std::vector<size_t> order(program_.vars.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return weight[a] > weight[b]; });
        vars_.assign(order.size(), R(RAX));
        size_t in_memory = 0;
        for (size_t rank = 0; rank < order.size(); ++rank) {
            if (rank < std::size(VarRegs))
                vars_[order[rank]] = R(VarRegs[rank]);
            else
                vars_[order[rank]] = Operand::M(addr + static_cast<int64_t>(8 * in_memory++));
        }
        data_file_size_ = 16 + 8 * in_memory;
    }

    std::vector<Reg> Pool() const {
        std::vector<Reg> pool;
        for (size_t i = vars_.size(); i < std::size(VarRegs); ++i) pool.push_back(VarRegs[i]);
        pool.push_back(TempReg); // the last is taken first
        return pool;
    }

    // ---- Statements ----

    // Assignments and outputs that follow one another share one scope, so a
    // value one of them computed serves the next ones too.
    void Block(const std::vector<Stmt>& body) {
        auto simple = [](const Stmt& s) {
            return s.kind == StmtKind::Assign || s.kind == StmtKind::Output;
        };
        int outside = round_;
        for (size_t i = 0; i < body.size();) {
            if (!simple(body[i])) {
                Statement(body[i++]);
                continue;
            }
            size_t end = i;
            std::vector<ScopeRoot> roots;
            for (; end < body.size() && simple(body[end]); ++end) {
                const Stmt& s = body[end];
                roots.push_back({s.expr.get(), s.kind == StmtKind::Assign ? s.var : NoVariable});
            }
            expr_->BeginScope(roots);
            for (; i < end; ++i) Statement(body[i]);
            expr_->EndScope();
        }
        EnterRound(outside);
    }

    // The rounds of an unrolled loop, each as a span of its own (code_map.h);
    // a value one round computed may serve the next, as in any run of
    // statements.
    void EnterRound(int round) {
        if (round == round_) return;
        if (round_ != 0) as_.Round(round_begin_);
        round_ = round;
        round_begin_ = as_.Size();
    }

    void Statement(const Stmt& s) {
        EnterRound(s.round);
        as_.Row(s.line);
        switch (s.kind) {
        case StmtKind::Assign: return Assign(s.var, *s.expr);
        case StmtKind::Output: return Output(*s.expr);
        case StmtKind::While: return While(s);
        case StmtKind::If: return If(s);
        }
    }

    void Output(const Expr& e) {
        if (IsLeaf(e)) {
            Load(as_, RAX, expr_->Leaf(e));
        } else {
            Reg t = expr_->Alloc();
            expr_->Into(e, t);
            as_.Mov(R(RAX), R(t));
            expr_->Free(t);
        }
        as_.Call(rt_.print);
        expr_->ForgetIn({RCX});
    }

    void Assign(int var, const Expr& e) {
        Operand dst = vars_[static_cast<size_t>(var)];
        if (!dst.IsReg()) {
            AssignToMemory(dst, var, e);
        } else if (!Reads(e, var) || expr_->IsKept(e)) {
            expr_->Into(e, dst.reg());
        } else if (Chains(e, var)) {
            Accumulate(e, var, dst.reg());
        } else if (!SelfPlusOrMinus(e, var, dst.reg())) {
            Reg t = expr_->Alloc();
            expr_->Into(e, t);
            as_.Mov(dst, R(t));
            expr_->Free(t);
        }
        expr_->Forget(var);
    }

    // v := v ± x, where x reads v too: x aside, then one step on v.
    bool SelfPlusOrMinus(const Expr& e, int var, Reg acc) {
        if (e.kind != ExprKind::Add && e.kind != ExprKind::Sub) return false;
        auto is_self = [&](const Expr& x) { return x.kind == ExprKind::Var && x.var == var; };
        const Expr* other = is_self(*e.lhs) ? e.rhs.get() : nullptr;
        if (!other && e.kind == ExprKind::Add && is_self(*e.rhs)) other = e.lhs.get();
        if (!other) return false;
        expr_->Through(e);
        Reg t = expr_->Alloc();
        expr_->Into(*other, t);
        as_.Op(e.kind == ExprKind::Add ? Alu::Add : Alu::Sub, R(acc), R(t));
        expr_->Free(t);
        return true;
    }

    // v := v op ... in v's register, as Chains() allows.
    void Accumulate(const Expr& e, int var, Reg acc) {
        if (e.kind == ExprKind::Var) return;
        expr_->Through(e);
        if (AccumulateSum(e, var, acc) || AccumulateScaled(e, var, acc)) return;
        if (auto rem = MatchRemainder(e)) {
            Accumulate(*rem->a, var, acc);
            return RemainderByPowerOfTwo(as_, acc, rem->k, RangeOf(*rem->a).lo >= 0);
        }
        if (e.kind == ExprKind::Neg) {
            Accumulate(*e.lhs, var, acc);
            return as_.Neg(R(acc));
        }
        bool from_lhs = Chains(*e.lhs, var) && !Reads(*e.rhs, var);
        Accumulate(from_lhs ? *e.lhs : *e.rhs, var, acc);
        const Expr& other = from_lhs ? *e.rhs : *e.lhs;
        expr_->ApplyExpr(e, acc, other, from_lhs);
    }

    // v := w ± a ± b ... with w computed from v: the terms are summed aside
    // and added to v at once, so that v waits for one addition, not for
    // each. Wrapping arithmetic makes the regrouping exact.
    bool AccumulateSum(const Expr& e, int var, Reg acc) {
        // Each term with the addition or subtraction it comes from.
        std::vector<std::pair<const Expr*, const Expr*>> terms;
        auto minus = [](const auto& t) { return t.first->kind == ExprKind::Sub; };
        const Expr* core = &e;
        while (core->kind == ExprKind::Add || core->kind == ExprKind::Sub) {
            bool from_lhs = Chains(*core->lhs, var) && !Reads(*core->rhs, var);
            if ((!from_lhs && core->kind == ExprKind::Sub) || MatchRemainder(*core)) break;
            terms.emplace_back(core, from_lhs ? core->rhs.get() : core->lhs.get());
            core = from_lhs ? core->lhs.get() : core->rhs.get();
        }
        // One register is held while v is computed, and one must stay for that.
        if (terms.size() < 2 || expr_->FreeCount() < 2) return false;
        // terms[0] comes from e, which Accumulate counted; the rest from the
        // sums below it, which are taken apart here.
        for (size_t i = 1; i < terms.size(); ++i) expr_->Through(*terms[i].first);
        // Numbers go onto v itself, so that the sum waits for none of them.
        auto numbers = std::stable_partition(terms.begin(), terms.end(),
                                             [](const auto& t) { return !IsNum(*t.second); });
        std::stable_partition(terms.begin(), numbers, [&](const auto& t) { return !minus(t); });
        std::optional<Reg> sum;
        // A single term goes onto v as the last step, where lea may take its
        // factor along (v + x * 8 - x).
        if (terms.begin() + 1 == numbers) {
            Accumulate(*core, var, acc);
            for (auto t = numbers; t != terms.end(); ++t)
                expr_->ApplyExpr(*t->first, acc, *t->second, true);
            expr_->ApplyExpr(*terms[0].first, acc, *terms[0].second, true);
            return true;
        }
        if (terms.begin() != numbers) {
            sum = expr_->Alloc();
            expr_->Into(*terms[0].second, *sum);
            if (minus(terms[0])) as_.Neg(R(*sum));
            for (auto t = terms.begin() + 1; t != numbers; ++t)
                expr_->ApplyExpr(*t->first, *sum, *t->second, true);
        }
        Accumulate(*core, var, acc);
        for (auto t = numbers; t != terms.end(); ++t)
            expr_->ApplyExpr(*t->first, acc, *t->second, true);
        if (sum) {
            as_.Op(Alu::Add, R(acc), R(*sum));
            expr_->Free(*sum);
        }
        return true;
    }

    // v := w * c + x with c = 2, 4 or 8 times 1, 3, 5 or 9: lea does the
    // multiplication and the addition together.
    bool AccumulateScaled(const Expr& e, int var, Reg acc) {
        if (e.kind != ExprKind::Add || expr_->FreeCount() < 2) return false;
        for (const auto& [product, other] :
             {std::pair{e.lhs.get(), e.rhs.get()}, {e.rhs.get(), e.lhs.get()}}) {
            if (product->kind != ExprKind::Mul || !IsNum(*product->rhs) || Reads(*other, var) ||
                !Chains(*product->lhs, var))
                continue;
            int64_t c = product->rhs->value;
            int k = c > 0 ? std::countr_zero(static_cast<uint64_t>(c)) : 0;
            int64_t odd = c > 0 ? c >> k : 0;
            if (k < 1 || k > 3 || (odd != 1 && odd != 3 && odd != 5 && odd != 9)) continue;
            expr_->Through(*product);
            Operand addend = IsLeaf(*other) ? expr_->Leaf(*other) : Operand::I(0);
            std::optional<Reg> t;
            if (!addend.IsReg()) {
                t = expr_->Alloc();
                expr_->Into(*other, *t);
                addend = R(*t);
            }
            Accumulate(*product->lhs, var, acc);
            if (odd > 1) as_.Lea(acc, Mem{acc, acc, static_cast<int>(odd - 1), 0});
            as_.Lea(acc, Mem{addend.reg(), acc, 1 << k, 0});
            if (t) expr_->Free(*t);
            return true;
        }
        return false;
    }

    // A variable in memory: v := x and v := v ± x straight into memory.
    void AssignToMemory(Operand dst, int var, const Expr& e) {
        if (IsLeaf(e)) {
            Operand src = expr_->Leaf(e);
            if (src.kind == Operand::Memory ||
                (src.kind == Operand::Immediate && !FitsInt32(src.value))) {
                Load(as_, RDX, src);
                src = R(RDX);
            }
            return as_.Mov(dst, src);
        }
        bool additive = e.kind == ExprKind::Add || e.kind == ExprKind::Sub;
        auto is_self = [&](const Expr& x) { return x.kind == ExprKind::Var && x.var == var; };
        const Expr* other = nullptr;
        if (additive && is_self(*e.lhs)) other = e.rhs.get();
        if (e.kind == ExprKind::Add && is_self(*e.rhs)) other = e.lhs.get();
        if (other && !Reads(*other, var)) {
            expr_->Through(e);
            Operand src = expr_->Leaf(*other);
            std::optional<Reg> t;
            if (!IsLeaf(*other) || src.kind == Operand::Memory ||
                (src.kind == Operand::Immediate && !FitsInt32(src.value))) {
                t = expr_->Alloc();
                expr_->Into(*other, *t);
                src = R(*t);
            }
            as_.Op(e.kind == ExprKind::Add ? Alu::Add : Alu::Sub, dst, src);
            if (t) expr_->Free(*t);
            return;
        }
        Reg t = expr_->Alloc();
        expr_->Into(e, t);
        as_.Mov(dst, R(t));
        expr_->Free(t);
    }

    // ---- Control flow ----

    // Jumps to `target` when the condition is `when`.
    void Branch(const Condition& c, bool when, int target) {
        Flags flags = expr_->Compare(c);
        if (flags.constant) {
            if (*flags.constant == when) as_.Jmp(target);
            return;
        }
        as_.Jcc(when ? flags.cc : Negate(flags.cc), target);
    }

    // The test stands after the body, so each round takes one branch; the
    // body starts on a 32-byte boundary.
    void While(const Stmt& s) {
        std::vector<std::pair<int, Operand>> promoted = Promote(s);
        Loop(s);
        Demote(promoted);
    }

    // The loop's variables in memory into the scratch registers, when its
    // body needs none of them (promote.h); what was moved, with its home.
    std::vector<std::pair<int, Operand>> Promote(const Stmt& s) {
        std::vector<std::pair<int, Operand>> moved;
        std::optional<std::vector<int>> used = ScratchFreeLoop(s);
        if (!used) return moved;
        std::vector<int> in_memory;
        for (int v : *used)
            if (!vars_[static_cast<size_t>(v)].IsReg()) in_memory.push_back(v);
        std::vector<Reg> regs = expr_->TakeAllFree();
        regs.push_back(RAX);
        regs.push_back(RDX);
        if (in_memory.empty() || in_memory.size() > regs.size()) {
            regs.resize(regs.size() - 2);
            expr_->GiveBack(std::move(regs));
            return moved;
        }
        saved_pool_ = regs;
        saved_pool_.resize(regs.size() - 2);
        for (size_t k = 0; k < in_memory.size(); ++k) {
            int v = in_memory[k];
            Operand& place = vars_[static_cast<size_t>(v)];
            moved.emplace_back(v, place);
            as_.Mov(R(regs[k]), place);
            place = R(regs[k]);
            as_.Place(v, Location{false, regs[k]});
        }
        return moved;
    }

    void Demote(const std::vector<std::pair<int, Operand>>& moved) {
        if (moved.empty()) return;
        for (const auto& [v, home] : moved) {
            as_.Mov(home, vars_[static_cast<size_t>(v)]);
            vars_[static_cast<size_t>(v)] = home;
            as_.Place(v, Location{true, home.mem.disp});
        }
        expr_->GiveBack(std::move(saved_pool_));
    }

    void Loop(const Stmt& s) {
        int body = as_.NewLabel(), test = as_.NewLabel();
        as_.Jmp(test);
        as_.Align(LoopAlign);
        as_.Bind(body);
        Block(s.body);
        as_.Bind(test);
        as_.Row(s.line);
        Branch(s.cond, true, body);
    }

    void If(const Stmt& s) {
        if (ConditionalMove(s)) return;
        int otherwise = as_.NewLabel(), done = as_.NewLabel();
        Branch(s.cond, false, otherwise);
        Block(s.body);
        if (!s.else_body.empty()) as_.Jmp(done);
        as_.Bind(otherwise);
        Block(s.else_body);
        as_.Bind(done);
    }

    bool ConditionalMove(const Stmt& s) {
        const Stmt* then = MovableAssignment(s.body);
        const Stmt* otherwise = s.else_body.empty() ? nullptr : MovableAssignment(s.else_body);
        if (!then || (!s.else_body.empty() && (!otherwise || otherwise->var != then->var)))
            return false;
        Operand dst = vars_[static_cast<size_t>(then->var)];
        // Both values are held while the condition takes one more register.
        if (!dst.IsReg() || expr_->FreeCount() < (otherwise ? 3 : 2)) return false;
        // Each value under its branch's row, as the debugger stops there; the
        // test and the move under the if's.
        as_.Row(then->line);
        Reg yes = Value(*then->expr);
        std::optional<Reg> no;
        if (otherwise) {
            as_.Row(otherwise->line);
            no = Value(*otherwise->expr);
        }
        as_.Row(s.line);
        Flags flags = expr_->Compare(s.cond);
        if (no) as_.Mov(dst, R(*no)); // mov leaves the flags alone
        if (!flags.constant)
            as_.Cmov(flags.cc, dst.reg(), R(yes));
        else if (*flags.constant)
            as_.Mov(dst, R(yes));
        expr_->Free(yes);
        if (no) expr_->Free(*no);
        return true;
    }

    Reg Value(const Expr& e) {
        expr_->BeginScope({{&e}});
        Reg t = expr_->Alloc();
        expr_->Into(e, t);
        expr_->EndScope();
        return t;
    }

    const Program& program_;
    Assembler as_;
    OutOfLine cold_;
    Runtime rt_{};
    std::optional<DivZeroStops> stops_;
    std::vector<Operand> vars_;
    std::optional<ExprGen> expr_;
    std::vector<Reg> saved_pool_; // the free registers while a loop has them for variables
    size_t data_file_size_ = 0;
    int round_ = 0; // the round of an unrolled loop whose code is being made
    size_t round_begin_ = 0;
};

} // namespace

MachineCode GenerateCode(const Program& program, int64_t data_addr) {
    Program optimised = Optimise(program);
    MachineCode code = Generator(optimised, data_addr).Run();
    // The optimisations' own variables are the compiler's business: neither
    // the symbols nor the debugger nor the listing show them.
    code.vars.resize(program.vars.size());
    std::erase_if(code.map.places, [&](const PlaceMark& p) {
        return p.var >= static_cast<int>(program.vars.size());
    });
    return code;
}

} // namespace ternok::tools
