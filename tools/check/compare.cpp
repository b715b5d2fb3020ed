/*
 * Judges one case by a cascade in which the first mismatch is the one reported. Compare looks at
 * how the student's tool ended, then at its status, then at whether it wrote anything, and only
 * then at content. For the compiler that content is what the two built executables do when run,
 * not their bytes. Texts are compared as lines that keep their LF, so a missing final newline
 * counts as a difference.
 */
#include "check/compare.h"

#include <algorithm>
#include <vector>

namespace ternok::check {

namespace {

// The views point into `text`, which must outlive them. "a\nb" gives "a\n" and "b"; an empty text
// gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        size_t size = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, size));
        text.remove_prefix(size);
    }
    return lines;
}

// Nothing past the end, so a missing line differs from every line that is there, a blank one
// included.
std::optional<std::string> LineAt(const std::vector<std::string_view>& lines, size_t i) {
    if (i >= lines.size()) return std::nullopt;
    return std::string(lines[i]);
}

// In Phase02.tmp a token left out or added shows first in the count line
// `tokens M`; the token itself says more, so the next line that differs is
// the one shown, when there is one.
std::optional<LineDifference> FirstDifferentToken(std::string_view ref, std::string_view mine) {
    auto first = FirstDifferentLine(ref, mine);
    if (!first || !first->ref || !first->mine || !first->ref->starts_with("tokens ") ||
        !first->mine->starts_with("tokens "))
        return first;
    std::vector<std::string_view> a = SplitLines(ref), b = SplitLines(mine);
    for (size_t i = static_cast<size_t>(first->line); i < std::max(a.size(), b.size()); ++i)
        if (LineAt(a, i) != LineAt(b, i))
            return LineDifference{static_cast<int>(i) + 1, LineAt(a, i), LineAt(b, i)};
    // The count lines are the only difference, so they are shown after all.
    return first;
}

bool Succeeded(const Run& run) { return run.end.how == Ending::How::Exited && run.end.value == 0; }

std::optional<Difference> CompareProgram(const Run& ref, const Run& mine) {
    using What = Difference::What;
    if (EndedBadly(mine)) return Difference{What::Program, {}};
    if (auto d = FirstDifferentLine(ref.out, mine.out)) return Difference{What::ProgramOutput, *d};
    if (auto d = FirstDifferentLine(ref.err, mine.err)) return Difference{What::ProgramErrors, *d};
    if (ref.end.how != mine.end.how || ref.end.value != mine.end.value)
        return Difference{What::ProgramStatus, {}};
    return std::nullopt;
}

} // namespace

std::optional<LineDifference> FirstDifferentLine(std::string_view ref, std::string_view mine) {
    std::vector<std::string_view> a = SplitLines(ref), b = SplitLines(mine);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (LineAt(a, i) != LineAt(b, i))
            return LineDifference{static_cast<int>(i) + 1, LineAt(a, i), LineAt(b, i)};
    return std::nullopt;
}

bool EndedBadly(const Run& run) { return run.end.how != Ending::How::Exited; }

std::optional<Difference> Compare(Phase phase, const PhaseResult& ref, const PhaseResult& mine) {
    using What = Difference::What;
    if (EndedBadly(mine.tool)) return Difference{What::Tool, {}};
    if (mine.tool.end.value != ref.tool.end.value) return Difference{What::Status, {}};
    // The statuses are equal by now, so both tools refused the program alike and their output
    // files do not matter.
    if (!Succeeded(ref.tool)) return std::nullopt;
    if (!mine.wrote) return Difference{What::WroteNothing, {}};
    if (phase == Phase::Compiler) {
        if (!ref.program || !mine.program) return std::nullopt;
        return CompareProgram(*ref.program, *mine.program);
    }
    auto lines = phase == Phase::Scaner ? FirstDifferentToken(ref.output, mine.output)
                                        : FirstDifferentLine(ref.output, mine.output);
    if (lines) return Difference{What::File, *lines};
    return std::nullopt;
}

} // namespace ternok::check
