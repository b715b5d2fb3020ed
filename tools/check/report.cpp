#include "check/report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "check/text.h"

namespace ternok::check {

namespace {

using What = Difference::What;

constexpr int RowsAround = 2;   // shown before and after the place
constexpr int RowsWithout = 20; // shown from the top when there is no place
constexpr int MessageLines = 8; // of what a tool printed

// ---- Statuses and endings ----

// The compiler's 1, 2 and 3 are the codes 256, 257 and 258.
std::string StatusText(Phase phase, int status) {
    std::string text = std::to_string(status);
    if (phase == Phase::Compiler && status >= 1 && status <= 3)
        text += " (code " + std::to_string(status + 255) + ")";
    return text;
}

// The file is there, so the usual causes are named with the system's words.
std::string StartError(int error) {
    std::string text = std::strerror(error);
    if (error == ENOENT) text += " (a link to nothing, or a script whose #! line names no program)";
    if (error == ENOEXEC) text += " (a script needs a #! line first)";
    if (error == EACCES) text += " (is it executable? chmod +x)";
    return text;
}

// `status` is how the exit status reads: a tool's as the editor reads it.
std::string EndingText(const Ending& end, const std::string& status) {
    switch (end.how) {
    case Ending::How::Exited: return "ended with status " + status;
    case Ending::How::Signalled:
        return "died of signal " + std::to_string(end.value) + " (" + strsignal(end.value) + ")";
    case Ending::How::TimedOut:
        return "ran out of time (" + std::to_string(end.value) +
               (end.value == 1 ? " second" : " seconds") + ") and was stopped";
    case Ending::How::NotStarted: return "could not be started: " + StartError(end.value);
    }
    return {};
}

std::string ToolEnding(Phase phase, const Ending& end) {
    return EndingText(end, StatusText(phase, end.value));
}

std::string ProgramEnding(const Ending& end) { return EndingText(end, std::to_string(end.value)); }

// ---- The place in the program ----

std::optional<int> LeadingNumber(std::string_view text) {
    int value = 0;
    size_t i = 0;
    for (; i < text.size() && i < 4 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    if (i == 0) return std::nullopt;
    return value;
}

// The row a tool's message names: "Строка N, столбец C ...".
std::optional<int> RowInMessage(std::string_view message) {
    constexpr std::string_view Row = "Строка ";
    size_t at = message.find(Row);
    if (at == std::string_view::npos) return std::nullopt;
    return LeadingNumber(message.substr(at + Row.size()));
}

// Phase01.tmp's line N is row N; in Phase02.tmp the line of the text is
// line N + 2, and a token's line begins with its row.
std::optional<int> RowOfLine(Phase phase, const LineDifference& d) {
    if (phase == Phase::Preproc) return d.line;
    for (const auto& line : {d.ref, d.mine}) {
        if (!line) continue;
        if (line->starts_with('|') && d.line > 2) return d.line - 2;
        if (auto row = LeadingNumber(*line)) return row;
    }
    return std::nullopt;
}

std::optional<int> PlaceOf(Phase phase, const Finding& f) {
    switch (f.difference.what) {
    case What::File: return RowOfLine(phase, f.difference.lines);
    case What::Status:
        if (auto row = RowInMessage(f.ref.tool.out)) return row;
        return RowInMessage(f.mine.tool.out);
    case What::Tool:
    case What::WroteNothing:
    case What::Program:
    case What::ProgramOutput:
    case What::ProgramErrors:
    case What::ProgramStatus: break;
    }
    return std::nullopt;
}

// ---- Printing ----

std::string Trimmed(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

void PrintRows(std::ostream& out, const std::vector<std::string>& rows, std::optional<int> place) {
    int count = static_cast<int>(rows.size());
    if (count == 0) {
        out << "  the text is blank\n";
        return;
    }
    int at = place.value_or(0); // 0: no place
    if (at < 1 || at > count) at = 0;
    int first = at ? std::max(1, at - RowsAround) : 1;
    int last = at ? std::min(count, at + RowsAround) : std::min(count, RowsWithout);
    out << "  the program, rows " << first << " to " << last << " of " << count << ":\n";
    for (int r = first; r <= last; ++r) {
        std::string number = std::to_string(r);
        out << (at == r ? "  > " : "    ")
            << std::string(3 - std::min<size_t>(3, number.size()), ' ') << number << " | "
            << Readable(Trimmed(rows[static_cast<size_t>(r - 1)])) << "\n";
    }
    if (last < count && !at) out << "    ... " << count - last << " rows more\n";
}

std::string LineCount(std::string_view text) {
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && !text.ends_with('\n')) ++lines;
    return std::to_string(lines);
}

// A line as it is, its LF taken off and said to be missing when it is.
std::string ShownLine(const std::optional<std::string>& line, bool cp866) {
    if (!line) return "(nothing: the text ends before it)";
    std::string text = *line;
    bool ended = text.ends_with('\n');
    if (ended) text.pop_back();
    std::string shown = '"' + (cp866 ? Readable(text) : ReadableUtf8(text)) + '"';
    return ended ? shown : shown + " (no line end)";
}

void PrintLines(std::ostream& out, const std::string& what, const LineDifference& d, bool cp866) {
    out << "  " << what << ", line " << d.line << ":\n";
    out << "    reference: " << ShownLine(d.ref, cp866) << "\n";
    out << "    yours:     " << ShownLine(d.mine, cp866) << "\n";
}

void PrintMessage(std::ostream& out, const std::string& who, const std::string& message) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < message.size();) {
        size_t end = std::min(message.find('\n', start), message.size());
        lines.push_back(message.substr(start, end - start));
        start = end + 1;
    }
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    if (lines.empty()) {
        out << "  " << who << " printed nothing\n";
        return;
    }
    out << "  " << who << " printed:\n";
    for (size_t i = 0; i < lines.size() && i < MessageLines; ++i)
        out << "    | " << ReadableUtf8(lines[i]) << "\n";
    if (lines.size() > MessageLines) out << "    | ...\n";
}

void PrintProgramEndings(std::ostream& out, const Finding& f) {
    out << "  the program yours made " << ProgramEnding(f.mine.program->end) << "; the reference's "
        << ProgramEnding(f.ref.program->end) << "\n";
}

void PrintWhat(std::ostream& out, Phase phase, const Finding& f) {
    const Run& ref = f.ref.tool;
    const Run& mine = f.mine.tool;
    std::string output = phase == Phase::Compiler ? f.input.exe_name : FilesOf(phase).output;
    switch (f.difference.what) {
    case What::Tool:
        out << "  yours " << ToolEnding(phase, mine.end) << "; the reference "
            << ToolEnding(phase, ref.end) << "\n";
        if (!mine.out.empty()) PrintMessage(out, "yours", mine.out);
        return;
    case What::Status:
        out << "  status: reference " << StatusText(phase, ref.end.value) << ", yours "
            << StatusText(phase, mine.end.value) << "\n";
        PrintMessage(out, "the reference", ref.out);
        return PrintMessage(out, "yours", mine.out);
    case What::WroteNothing:
        out << "  yours ended with status 0 but wrote no " << output
            << "; the reference wrote one\n";
        return;
    case What::File:
        PrintLines(out, output, f.difference.lines, true);
        out << "  status: reference 0, yours 0\n";
        return;
    case What::Program: return PrintProgramEndings(out, f);
    case What::ProgramOutput:
        PrintLines(out, "the output of the program yours made", f.difference.lines, false);
        out << "  the reference's program printed " << LineCount(f.ref.program->out)
            << " lines, yours " << LineCount(f.mine.program->out) << "\n";
        return PrintProgramEndings(out, f);
    case What::ProgramErrors:
        PrintLines(out, "the standard error of the program yours made", f.difference.lines, false);
        return PrintProgramEndings(out, f);
    case What::ProgramStatus: return PrintProgramEndings(out, f);
    }
}

} // namespace

void PrintHeading(std::ostream& out, const Heading& h) {
    const CorpusCounts& c = h.counts;
    int total = c.examples + c.faults + c.file_faults + c.random;
    out << "Checking the tools in " << h.student_dir << "\nagainst the reference in "
        << h.reference_dir << "\non " << total << " programs: " << c.examples << " examples, "
        << c.faults << " with a fault in the text or at a limit,\n"
        << c.file_faults << " with a fault in the files and " << c.random << " random ones (--seed "
        << h.seed << ").\n\n";
}

void PrintTally(std::ostream& out, Phase phase, const Tools& tools, const Tally& tally) {
    std::string name = FilesOf(phase).tool;
    out << name << ":" << std::string(14 - name.size(), ' ');
    if (!tools[Index(phase)].student) {
        out << "not in the folder\n";
        return;
    }
    out << tally.agreed << " of " << tally.tried << " agree";
    if (tally.given_up())
        out << "; given up after it ran out of time " << tally.timeouts << " times, "
            << tally.untried << " not tried";
    out << "\n";
}

void PrintFinding(std::ostream& out, Phase phase, const Finding& f) {
    out << "\n" << FilesOf(phase).tool << " differs first on " << f.what.title << ":\n";
    PrintRows(out, f.what.rows, PlaceOf(phase, f));
    PrintWhat(out, phase, f);
}

} // namespace ternok::check
