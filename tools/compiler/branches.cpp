// Conditions known from the ranges. Where the ranges a condition's sides
// can have decide it (ranges.h), the branch not taken is dropped, and so is
// a loop whose test fails before its first round:
//
//   if c then A else B fi   =>  A        (c always holds)
//                           =>  B        (c never holds)
//   while c do B od         =>  nothing  (c does not hold at the start)
//
// The condition's sides cannot stop the program (KnownCondition says
// nothing then), so leaving them out changes nothing. What stays keeps its
// rows; the rows dropped have no code, so a breakpoint there goes on to the
// next row that runs. The range pass walked only what stays, and its
// ranges hold for it.
#include "compiler/optimise.h"
#include "compiler/ranges.h"

namespace ternok::tools {

namespace {

void Drop(std::vector<Stmt>& body) {
    for (size_t k = 0; k < body.size();) {
        Stmt& s = body[k];
        std::optional<bool> known;
        if (s.kind == StmtKind::If || s.kind == StmtKind::While) known = KnownCondition(s.cond);
        if (s.kind == StmtKind::While && known == false) {
            body.erase(body.begin() + static_cast<long>(k));
        } else if (s.kind == StmtKind::If && known) {
            std::vector<Stmt> taken = std::move(*known ? s.body : s.else_body);
            body.erase(body.begin() + static_cast<long>(k));
            body.insert(body.begin() + static_cast<long>(k), std::make_move_iterator(taken.begin()),
                        std::make_move_iterator(taken.end()));
        } else { // the statements taken in its place come next, else the next one
            Drop(s.body);
            Drop(s.else_body);
            ++k;
        }
    }
}

} // namespace

void DropKnownBranches(Program& program) { Drop(program.body); }

} // namespace ternok::tools
