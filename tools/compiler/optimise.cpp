/*
 * Runs the passes in turn over one copy of the tree.
 */
#include "compiler/optimise.h"

#include "compiler/tree.h"

namespace ternok::tools {

Program Optimise(const Program& program) {
    Program p;
    p.body = Clone(program.body);
    p.vars = program.vars;
    p.begin_line = program.begin_line;
    p.end_line = program.end_line;
    SubstituteSetOnce(p);
    CloseCountedLoops(p);
    UnrollShortLoops(p);
    HoistInvariants(p);
    FindRanges(p);
    // Counted from the input, because p.vars may by now include variables the passes added.
    DropKnownBranches(p, program.vars.size());
    return p;
}

} // namespace ternok::tools
