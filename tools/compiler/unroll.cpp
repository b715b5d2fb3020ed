// Short counted loops, unrolled. A loop inside another loop that counts by
// one through a few rounds known beforehand (counted.h), and that no closed
// form stands for, is replaced by its body written out once for each round:
//
//   i := i0 (known) ... while i < N do B od     (N - i0 rounds, at most 4)
//   =>  B B ... B                               (the rounds one after another)
//
// The test is gone, and with it a jump in each round; B keeps its own step
// of the counter, so every value in it is what it was. Each round's
// statements carry its number (Stmt::round), so that the debugger is told
// of each round's code as a block of its own (dwarf.cpp) and stops at a row
// of B in every round, as it does in the loop. The test could not
// stop the program (counted.h), so leaving it out changes nothing. A body
// with a loop of its own, or that assigns the counter anywhere but in its
// step, stays a loop, and so does one that would grow the program by more
// than a few dozen nodes, and one of no rounds (branches.cpp drops a loop
// that the ranges show runs none).
#include "compiler/counted.h"
#include "compiler/exprinfo.h"
#include "compiler/optimise.h"
#include "compiler/tree.h"

namespace ternok::tools {

namespace {

constexpr uint64_t MaxRounds = 4;
// The nodes of the body's expressions times the rounds, at most.
constexpr int MaxGrowth = 64;

// The nodes of the statements' expressions, or -1 when they hold a loop.
int Nodes(const std::vector<Stmt>& body) {
    int n = 0;
    for (const Stmt& s : body) {
        if (s.kind == StmtKind::While) return -1;
        for (const ExprPtr* e : {&s.expr, &s.cond.lhs, &s.cond.rhs})
            if (*e) n += Size(**e);
        int inner = Nodes(s.body), other = Nodes(s.else_body);
        if (inner < 0 || other < 0) return -1;
        n += inner + other;
    }
    return n;
}

int Assignments(const std::vector<Stmt>& body, int var) {
    int n = 0;
    for (const Stmt& s : body)
        n += (s.kind == StmtKind::Assign && s.var == var) + Assignments(s.body, var) +
             Assignments(s.else_body, var);
    return n;
}

void MarkRound(Stmt& s, int round) {
    s.round = round;
    for (Stmt& b : s.body) MarkRound(b, round);
    for (Stmt& b : s.else_body) MarkRound(b, round);
}

} // namespace

void UnrollShortLoops(Program& program) {
    size_t var_count = program.vars.size();
    int rounds_written = 0;
    RewriteNestedLoops(program,
                       [&](const Stmt& s, const Known& known) -> std::optional<std::vector<Stmt>> {
                           std::optional<CountedLoop> loop = Counted(s, known, var_count);
                           if (!loop || loop->rounds == 0 || loop->rounds > MaxRounds ||
                               Assignments(s.body, loop->counter) != 1)
                               return std::nullopt;
                           int nodes = Nodes(s.body);
                           if (nodes < 0 || nodes * static_cast<int>(loop->rounds) > MaxGrowth)
                               return std::nullopt;
                           std::vector<Stmt> out;
                           for (uint64_t r = 0; r < loop->rounds; ++r) {
                               ++rounds_written;
                               for (const Stmt& b : s.body) {
                                   out.push_back(Clone(b));
                                   MarkRound(out.back(), rounds_written);
                               }
                           }
                           return out;
                       });
}

} // namespace ternok::tools
