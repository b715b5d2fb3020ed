/*
 * Finds variables that are read somewhere but assigned nowhere, and builds the warning text for
 * them. One walk over the tree fills Uses with the assignments and the earliest read of each
 * variable; only afterwards can the two be compared, since an assignment may stand below the read.
 * The variables are then reported in the order of their first reads, the leading ones with their
 * place in the text and the rest by name on a closing line. The result is empty when there is
 * nothing to warn about.
 */
#include "compiler/warnings.h"

#include <algorithm>
#include <tuple>

#include "common/diag.h"

namespace ternok::tools {

namespace {

// The Compile screen keeps room for three warnings above its closing lines;
// the names beyond them are listed on one line.
constexpr size_t MaxShown = 3;
constexpr int NameColumns = 20;
constexpr int ScreenWidth = 79;

// Both vectors are indexed by variable number and must be sized to program.vars before the walk,
// which does not check its indexes.
struct Uses {
    std::vector<bool> assigned;
    std::vector<Place> first_read; // line 0 while never read
};

bool Before(Place a, Place b) { return std::tie(a.line, a.col) < std::tie(b.line, b.col); }

void Reads(const Expr& e, Uses& uses) {
    if (e.kind == ExprKind::Var) {
        Place& first = uses.first_read[static_cast<size_t>(e.var)];
        Place at{e.line, e.col};
        // Positions are compared, so the order of the visit does not matter: a read at row 5 gives
        // way to one at row 2 met later.
        if (first.line == 0 || Before(at, first)) first = at;
    }
    if (e.lhs) Reads(*e.lhs, uses);
    if (e.rhs) Reads(*e.rhs, uses);
}

void Walk(const std::vector<Stmt>& body, Uses& uses) {
    for (const Stmt& s : body) {
        // An assignment counts wherever it stands, even in a branch that never runs, so a variable
        // merely read too early gets no warning.
        if (s.kind == StmtKind::Assign) uses.assigned[static_cast<size_t>(s.var)] = true;
        for (const Expr* e : {s.expr.get(), s.cond.lhs.get(), s.cond.rhs.get()})
            if (e) Reads(*e, uses);
        Walk(s.body, uses);
        Walk(s.else_body, uses);
    }
}

std::string OthersLine(const std::vector<std::string>& names) {
    std::string line = "Нигде не получают значения и";
    for (size_t i = 0; i < names.size(); ++i) {
        std::string next = (i == 0 ? " " : ", ") + NameForMessage(names[i], NameColumns);
        if (Utf8Width(line + next) + 4 > ScreenWidth) return line + ", ...\n";
        line += next;
    }
    return line + ".\n";
}

} // namespace

std::string NeverAssignedWarnings(const Program& program, const std::vector<std::string>& lines) {
    Uses uses{std::vector<bool>(program.vars.size()),
              std::vector<Place>(program.vars.size(), {0, 0})};
    Walk(program.body, uses);
    std::vector<size_t> unassigned;
    for (size_t v = 0; v < program.vars.size(); ++v)
        if (!uses.assigned[v] && uses.first_read[v].line > 0) unassigned.push_back(v);
    std::sort(unassigned.begin(), unassigned.end(),
              [&](size_t a, size_t b) { return Before(uses.first_read[a], uses.first_read[b]); });
    std::string out;
    std::vector<std::string> others;
    for (size_t i = 0; i < unassigned.size(); ++i) {
        size_t v = unassigned[i];
        const std::string& name = program.vars[v];
        // With five such variables, indexes 0 to 2 get messages of their own and 3 and 4 go to the
        // closing line.
        if (i >= MaxShown) {
            others.push_back(name);
            continue;
        }
        // Each starts with an empty line, as a fault's message does.
        out += '\n';
        out += FormatAt(lines, uses.first_read[v],
                        "внимание: " + NameForMessage(name, NameColumns) +
                            " нигде не получает значения, всегда 0");
    }
    if (!others.empty()) {
        out += '\n';
        out += OthersLine(others);
    }
    return out;
}

} // namespace ternok::tools
