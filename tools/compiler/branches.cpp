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
// ranges hold for it. A loop dropped takes with it the parts computed
// before it (hoist.cpp): only it read them, and they cannot stop the
// program either.
#include "compiler/optimise.h"
#include "compiler/ranges.h"

namespace ternok::tools {

namespace {

class Dropper {
  public:
    explicit Dropper(size_t user_vars) : user_vars_(user_vars) {}

    void Drop(std::vector<Stmt>& body) {
        for (size_t k = 0; k < body.size();) {
            Stmt& s = body[k];
            std::optional<bool> known;
            if (s.kind == StmtKind::If || s.kind == StmtKind::While) known = KnownCondition(s.cond);
            if (s.kind == StmtKind::While && known == false) {
                size_t from = k;
                while (from > 0 && IsHoistedFor(body[from - 1], s)) --from;
                body.erase(body.begin() + static_cast<long>(from),
                           body.begin() + static_cast<long>(k) + 1);
                k = from;
            } else if (s.kind == StmtKind::If && known) {
                std::vector<Stmt> taken = std::move(*known ? s.body : s.else_body);
                body.erase(body.begin() + static_cast<long>(k));
                body.insert(body.begin() + static_cast<long>(k),
                            std::make_move_iterator(taken.begin()),
                            std::make_move_iterator(taken.end()));
            } else { // the statements taken in its place come next, else the next one
                Drop(s.body);
                Drop(s.else_body);
                ++k;
            }
        }
    }

  private:
    // A part of `loop` computed before it, into a variable of the
    // compiler's own, at the loop's row.
    bool IsHoistedFor(const Stmt& s, const Stmt& loop) const {
        return s.kind == StmtKind::Assign && s.var >= static_cast<int>(user_vars_) &&
               s.line == loop.line;
    }

    size_t user_vars_;
};

} // namespace

void DropKnownBranches(Program& program, size_t user_vars) {
    Dropper(user_vars).Drop(program.body);
}

} // namespace ternok::tools
