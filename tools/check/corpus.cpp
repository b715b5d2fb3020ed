/*
 * Assembles the cases from their sources into one list, examples first and random programs last.
 * Most cases are only rows of text for all the phases; a file-fault case is tied to one phase and
 * carries either a Fault or a hand-made input. The hand-made token files are built as
 * tools::TokenFile values and serialised by WriteTokenFile, so they have the real format with
 * contents a scanner would not give. TranslationFiles needs the finished corpus, since each case
 * may name its own executable.
 */
#include "check/corpus.h"

#include "check/examples.h"
#include "check/random_cases.h"
#include "check/text.h"
#include "common/tokens.h"

namespace ternok::check {

namespace {

// In bytes, which are also columns, since the rows are CP866.
constexpr int RowWidth = 78;

// The rows of a program text file, as Read takes them into the grid.
std::vector<std::string> RowsOfFile(std::string_view file) {
    std::vector<std::string> rows;
    while (!file.empty()) {
        size_t end = file.find('\n');
        std::string_view row = file.substr(0, end);
        file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
        // Rows end in LF CR, so a split at LF leaves the CR at the head of the next row; in a CR
        // LF file it is left at the tail. Either is dropped.
        if (row.starts_with('\r')) row.remove_prefix(1);
        if (row.ends_with('\r')) row.remove_suffix(1);
        // The last LF CR leaves a lone CR behind, empty once stripped. It is no row of the program
        // and must not add one.
        if (file.empty() && row.empty()) break;
        rows.emplace_back(row);
    }
    return rows;
}

// The executable's name the editor makes: the file name up to its first '.'.
std::string ExecutableName(std::string_view file_name) {
    // "a.b.tnk" gives "a.com"; a name with no '.' is kept whole, as substr then runs to the end.
    return std::string(file_name.substr(0, file_name.find('.'))) + ".com";
}

// The token file the reference scanner would write for RowsOf501Tokens(), if
// it wrote one: the compiler's own check of the count.
std::string TokensOf(const std::vector<std::string>& rows) {
    // Understands only the rows RowsOf501Tokens makes: exactly `begin`, exactly `end`, or
    // semicolons. That gives 1 + 499 + 1 = 501 tokens, with lines and columns counted from 1.
    tools::TokenFile file;
    file.lines = rows;
    for (size_t r = 0; r < rows.size(); ++r) {
        int line = static_cast<int>(r) + 1;
        if (rows[r] == "begin") file.tokens.push_back({tools::Kind::Begin, line, 1, ""});
        if (rows[r] == "end") file.tokens.push_back({tools::Kind::End, line, 1, ""});
        // One leading ';' makes every character of the row a semicolon token, so such a row must
        // hold nothing else.
        if (!rows[r].starts_with(';')) continue;
        for (size_t c = 0; c < rows[r].size(); ++c)
            file.tokens.push_back({tools::Kind::Semicolon, line, static_cast<int>(c) + 1, ""});
    }
    return tools::WriteTokenFile(file);
}

// A token file of one row that no scanner writes: its tokens as given.
std::string TokensOfRow(const std::string& row, std::vector<tools::Token> tokens) {
    // Positions and values are not checked against the row; the callers rely on that to make
    // tokens that contradict it.
    tools::TokenFile file;
    file.lines = {row};
    file.tokens = std::move(tokens);
    return tools::WriteTokenFile(file);
}

// The rows as the reference preprocessor leaves a text without comments.
std::string Lines(const std::vector<std::string>& rows) {
    std::string lines;
    for (const std::string& row : rows) lines += row + "\n";
    return lines;
}

// The program itself is valid, so the fault in the files is the only thing that can go wrong.
Case ForPhase(Phase phase, std::string title, Fault fault) {
    Case c = TextCase(std::move(title), {"begin output(1) end"});
    c.phase = phase;
    c.fault = fault;
    return c;
}

// `input` stands in for what the earlier phases would have made; `rows` still holds the program
// text of the case.
Case MadeByHand(Phase phase, std::string title, std::vector<std::string> rows, std::string input) {
    Case c = TextCase(std::move(title), std::move(rows));
    c.phase = phase;
    c.input = std::move(input);
    return c;
}

} // namespace

Case TextCase(std::string title, std::vector<std::string> rows) {
    Case c;
    c.title = std::move(title);
    c.rows = std::move(rows);
    return c;
}

// "begin" gets 73 spaces, then LF and CR. A longer row is written uncut; the size test also keeps
// the unsigned subtraction from wrapping round.
std::string ProgramText(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) {
        text += row;
        if (row.size() < RowWidth) text.append(RowWidth - row.size(), ' ');
        text += "\n\r";
    }
    return text;
}

std::vector<Case> ExampleCases() {
    std::vector<Case> cases;
    for (const Example& e : Examples()) {
        Case c = TextCase("пример " + std::string(e.name), RowsOfFile(e.bytes));
        c.exe_name = ExecutableName(e.name);
        cases.push_back(std::move(c));
    }
    return cases;
}

std::vector<Case> FileFaultCases() {
    std::vector<Case> cases;
    for (Phase phase : Phases) {
        PhaseFiles files = FilesOf(phase);
        cases.push_back(ForPhase(phase, "нет " + std::string(files.input), Fault::InputMissing));
        // The compiler's output is named by the case, not by the phase, so the folder put in its
        // way takes the default executable name these cases keep.
        std::string output = phase == Phase::Compiler ? Case{}.exe_name : files.output;
        cases.push_back(ForPhase(phase, "каталог с именем " + output, Fault::OutputIsFolder));
    }
    cases.push_back(ForPhase(Phase::Compiler, "нет FileName.tmp", Fault::NameMissing));
    cases.push_back(ForPhase(Phase::Compiler, "пустой FileName.tmp", Fault::NameEmpty));
    cases.push_back(ForPhase(Phase::Compiler, "FileName.tmp из 80 байт", Fault::NameTooLong));

    // Inputs no phase before writes, as from a hand-made file.
    std::vector<std::string> long_text(109);
    // The other 107 rows stay empty, so `end` stands on row 109, one past the last row the editor
    // has.
    long_text.front() = "begin";
    long_text.back() = "end";
    Case records = TextCase("ProgText.tmp из 109 записей", long_text);
    records.phase = Phase::Preproc;
    cases.push_back(records);
    cases.push_back(MadeByHand(Phase::Scaner, "Phase01.tmp из 109 строк (сделан вручную)",
                               long_text, Lines(long_text)));
    cases.push_back(MadeByHand(Phase::Compiler, "пустой Phase02.tmp (сделан вручную)", {}, ""));
    using tools::Kind;
    // The number is 2^63, one more than a signed 64-bit integer holds. It has 19 digits from
    // column 14 to 32, which puts ')' at 33 and `end` at 35; the tokens below must follow if this
    // text changes.
    std::string huge = "begin output(9223372036854775808) end";
    cases.push_back(MadeByHand(
        Phase::Compiler, "Phase02.tmp с числом больше 9223372036854775807 (сделан вручную)", {huge},
        TokensOfRow(huge, {{Kind::Begin, 1, 1, ""},
                           {Kind::Output, 1, 7, ""},
                           {Kind::LParen, 1, 13, ""},
                           {Kind::Number, 1, 14, "9223372036854775808"},
                           {Kind::RParen, 1, 33, ""},
                           {Kind::End, 1, 35, ""}})));
    // The row is 9 columns long with `end` at 7. The token claims column 9, so its three letters
    // would reach column 11.
    std::string short_row = "begin end";
    cases.push_back(MadeByHand(
        Phase::Compiler, "Phase02.tmp с лексемой за концом строки (сделан вручную)", {short_row},
        TokensOfRow(short_row, {{Kind::Begin, 1, 1, ""}, {Kind::End, 1, 9, ""}})));
    std::vector<std::string> rows = RowsOf501Tokens();
    cases.push_back(MadeByHand(Phase::Compiler, "Phase02.tmp из 501 лексемы (сделан вручную)", rows,
                               TokensOf(rows)));
    return cases;
}

std::set<std::string> TranslationFiles(const std::vector<Case>& corpus) {
    std::set<std::string> names{NameFile};
    for (Phase phase : Phases) {
        PhaseFiles files = FilesOf(phase);
        names.insert({files.tool, files.input});
        // The compiler is left out because its output has no fixed name; the loop over the corpus
        // adds the executables instead.
        if (phase != Phase::Compiler) names.insert(files.output);
    }
    for (const Case& c : corpus) names.insert(c.exe_name);
    return names;
}

std::vector<Case> BuildCorpus(uint64_t seed, int random_count, CorpusCounts& counts) {
    std::vector<Case> corpus = ExampleCases();
    // Counted while the corpus holds the examples alone; once the other parts are appended its
    // size would be the total.
    counts.examples = static_cast<int>(corpus.size());
    std::vector<Case> faults = FaultCases();
    counts.faults = static_cast<int>(faults.size());
    std::vector<Case> slips = SlipCases();
    counts.slips = static_cast<int>(slips.size());
    std::vector<Case> file_faults = FileFaultCases();
    counts.file_faults = static_cast<int>(file_faults.size());
    std::vector<Case> random = RandomCases(seed, random_count);
    counts.random = static_cast<int>(random.size());
    // This order is the order of the cases in the corpus, whatever the order in which the parts
    // were built above.
    for (auto* part : {&faults, &slips, &file_faults, &random})
        corpus.insert(corpus.end(), part->begin(), part->end());
    return corpus;
}

} // namespace ternok::check
