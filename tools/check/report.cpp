#include "check/report.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "check/text.h"

namespace ternok::check {

namespace {

using What = Difference::What;

constexpr int RowsAround = 2;   // shown before and after the place
constexpr int RowsWithout = 20; // shown from the top when there is no place
constexpr int MessageLines = 8; // of what a tool printed
constexpr size_t LineColumns = 78;
constexpr size_t TallyColumn = 15; // where a phase's count starts, after its name

// ---- Statuses and endings ----

// The compiler's 1, 2 and 3 are the codes 256, 257 and 258.
std::string StatusText(Phase phase, int status) {
    std::string text = std::to_string(status);
    if (phase == Phase::Compiler && status >= 1 && status <= 3)
        text += " (код " + std::to_string(status + 255) + ")";
    return text;
}

// The file is there, so the usual causes are named with the system's words.
std::string StartError(int error) {
    switch (error) {
    case ENOENT:
        return "файла нет (ссылка ведёт в никуда или строка #! называет программу, которой нет)";
    case ENOEXEC: return "это не программа (скрипту нужна первой строка #!)";
    case EACCES: return "нет права на запуск (chmod +x)";
    default: return std::strerror(error);
    }
}

// The signals a program of one's own most often dies of, in a few words.
std::string SignalText(int signal) {
    std::string text = std::to_string(signal);
    const char* name = sigabbrev_np(signal);
    if (!name) return text;
    text += std::string(" (SIG") + name;
    switch (signal) {
    case SIGSEGV: text += ": обращение к чужой памяти"; break;
    case SIGFPE: text += ": обычно деление на ноль"; break;
    case SIGABRT: text += ": обычно исключение или assert"; break;
    default: break;
    }
    return text + ")";
}

// A tool is "он" (транслятор), a program "она": the verbs agree.
struct Verbs {
    const char *ended, *killed, *ran_out, *stopped;
};
constexpr Verbs ToolVerbs{"завершился", "завершён", "не уложился", "остановлен"};
constexpr Verbs ProgramVerbs{"завершилась", "завершена", "не уложилась", "остановлена"};

// `status` is how the exit status reads: a tool's as the editor reads it.
std::string EndingText(const Ending& end, const std::string& status, const Verbs& verbs) {
    switch (end.how) {
    case Ending::How::Exited: return std::string(verbs.ended) + " с кодом " + status;
    case Ending::How::Signalled:
        return std::string(verbs.killed) + " сигналом " + SignalText(end.value);
    case Ending::How::TimedOut:
        return std::string(verbs.ran_out) + " в " + std::to_string(end.value) + " с и " +
               verbs.stopped;
    case Ending::How::NotStarted: return "не запускается: " + StartError(end.value);
    }
    return {};
}

std::string ToolEnding(Phase phase, const Ending& end) {
    return EndingText(end, StatusText(phase, end.value), ToolVerbs);
}

std::string ProgramEnding(const Ending& end) {
    return EndingText(end, std::to_string(end.value), ProgramVerbs);
}

// ---- Lines ----

// The columns a UTF-8 text takes: one for each character.
size_t Columns(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// `text` after `indent` blanks, broken at blanks into lines of at most
// LineColumns, the lines after the first indented two more.
void PrintWrapped(std::ostream& out, size_t indent, std::string_view text) {
    for (size_t margin = indent;; margin = indent + 2) {
        size_t cut = text.size(); // all of it, when it fits
        if (margin + Columns(text) > LineColumns) {
            cut = text.find(' '); // a word longer than the line goes whole
            for (size_t next = cut; next != std::string_view::npos &&
                                    margin + Columns(text.substr(0, next)) <= LineColumns;
                 next = text.find(' ', next + 1))
                cut = next;
        }
        out << std::string(margin, ' ') << text.substr(0, cut) << "\n";
        if (cut >= text.size()) return;
        text.remove_prefix(cut + 1);
    }
}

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
        out << "  текст пуст\n";
        return;
    }
    int at = place.value_or(0); // 0: no place
    if (at < 1 || at > count) at = 0;
    int first = at ? std::max(1, at - RowsAround) : 1;
    int last = at ? std::min(count, at + RowsAround) : std::min(count, RowsWithout);
    out << "  программа, строки " << first << "–" << last << " из " << count << ":\n";
    for (int r = first; r <= last; ++r) {
        std::string number = std::to_string(r);
        out << (at == r ? "  > " : "    ")
            << std::string(3 - std::min<size_t>(3, number.size()), ' ') << number << " | "
            << Readable(Trimmed(rows[static_cast<size_t>(r - 1)])) << "\n";
    }
    if (last < count && !at) out << "    ... ещё строк: " << count - last << "\n";
}

std::string LineCount(std::string_view text) {
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && !text.ends_with('\n')) ++lines;
    return std::to_string(lines);
}

// A line as it is, its LF taken off and said to be missing when it is.
std::string ShownLine(const std::optional<std::string>& line, bool cp866) {
    if (!line) return "(нет: текст кончился раньше)";
    std::string text = *line;
    bool ended = text.ends_with('\n');
    if (ended) text.pop_back();
    std::string shown = '"' + (cp866 ? Readable(text) : ReadableUtf8(text)) + '"';
    return ended ? shown : shown + " (без конца строки)";
}

void PrintLines(std::ostream& out, const std::string& what, const LineDifference& d, bool cp866) {
    out << "  " << what << ", строка " << d.line << ":\n";
    out << "    эталон: " << ShownLine(d.ref, cp866) << "\n";
    out << "    ваш:    " << ShownLine(d.mine, cp866) << "\n";
}

// The lines of what a program printed, from the first that is not empty.
std::vector<std::string> PrintedLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    return lines;
}

void PrintQuoted(std::ostream& out, const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size() && i < MessageLines; ++i)
        out << "    | " << ReadableUtf8(lines[i]) << "\n";
    if (lines.size() > MessageLines) out << "    | ...\n";
}

// What a tool printed: its messages on standard output, and what went to
// its standard error when anything did (a shell's complaint, say).
void PrintPrinted(std::ostream& out, const std::string& who, const Run& run) {
    std::vector<std::string> printed = PrintedLines(run.out), errors = PrintedLines(run.err);
    if (printed.empty() && errors.empty()) out << "  " << who << " ничего не напечатал\n";
    if (!printed.empty()) out << "  " << who << " напечатал:\n";
    PrintQuoted(out, printed);
    if (!errors.empty()) out << "  " << who << " напечатал в поток ошибок:\n";
    PrintQuoted(out, errors);
}

void PrintStatuses(std::ostream& out, Phase phase, int ref, int mine) {
    out << "  код завершения: эталон " << StatusText(phase, ref) << ", ваш "
        << StatusText(phase, mine) << "\n";
}

// 126 and 127 are a shell's: what the student's tool started was found but
// not started, or not found at all; no tool gives them of its own.
void PrintShellHint(std::ostream& out, int status) {
    if (status == 127)
        out << "  Код 127 обычно даёт командный интерпретатор, когда не находит команду:\n"
               "  ваш транслятор запускает то, чего нет ни в PATH, ни в каталоге проверки\n"
               "  (туда копируются только файлы вашего каталога, без подкаталогов).\n";
    if (status == 126)
        out << "  Код 126 обычно даёт командный интерпретатор, когда команда найдена, но\n"
               "  не запускается: нет права на запуск (chmod +x) или это не программа.\n";
}

// The reference's program always ends by itself: one that does not is no
// measure of another's.
void PrintProgramEndings(std::ostream& out, const Finding& f) {
    const Ending &ref = f.ref.program->end, &mine = f.mine.program->end;
    if (mine.how == Ending::How::Exited) {
        out << "  код завершения программы: эталон " << ref.value << ", ваша " << mine.value
            << "\n";
        return;
    }
    out << "  программа эталонного компилятора " << ProgramEnding(ref) << ",\n";
    PrintWrapped(out, 2, "вашего — " + ProgramEnding(mine));
}

// "What (N):" and on the lines below, indented, "a, b, c.", each line at
// most 78 columns; nothing when there are none.
void PrintNames(std::ostream& out, const std::string& what, const std::vector<std::string>& names) {
    if (names.empty()) return;
    out << what << " (" << names.size() << "):\n";
    constexpr size_t Indent = 2;
    std::string line; // without its indent
    for (size_t i = 0; i < names.size(); ++i) {
        std::string name = ReadableUtf8(names[i]);
        name += i + 1 < names.size() ? ',' : '.';
        if (!line.empty() && Indent + Columns(line) + 1 + Columns(name) > LineColumns) {
            out << std::string(Indent, ' ') << line << "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += name;
    }
    out << std::string(Indent, ' ') << line << "\n";
}

void PrintWhat(std::ostream& out, Phase phase, const Finding& f) {
    const Run& ref = f.ref.tool;
    const Run& mine = f.mine.tool;
    std::string output = phase == Phase::Compiler ? f.input.exe_name : FilesOf(phase).output;
    switch (f.difference.what) {
    case What::Tool:
        PrintWrapped(out, 2, "ваш " + ToolEnding(phase, mine.end));
        out << "  эталон " << ToolEnding(phase, ref.end) << "\n";
        if (!mine.out.empty() || !mine.err.empty()) PrintPrinted(out, "ваш", mine);
        return;
    case What::Status:
        PrintStatuses(out, phase, ref.end.value, mine.end.value);
        PrintShellHint(out, mine.end.value);
        PrintPrinted(out, "эталон", ref);
        return PrintPrinted(out, "ваш", mine);
    case What::WroteNothing:
        out << "  ваш завершился с кодом 0, но не записал " << output << "; эталон записал\n";
        return;
    case What::File:
        PrintLines(out, output, f.difference.lines, true);
        return PrintStatuses(out, phase, 0, 0);
    case What::Program: return PrintProgramEndings(out, f);
    case What::ProgramOutput:
        PrintLines(out, "вывод программы вашего компилятора", f.difference.lines, false);
        out << "  строк в выводе программы: эталон " << LineCount(f.ref.program->out) << ", ваша "
            << LineCount(f.mine.program->out) << "\n";
        return PrintProgramEndings(out, f);
    case What::ProgramErrors:
        PrintLines(out, "поток ошибок программы вашего компилятора", f.difference.lines, false);
        return PrintProgramEndings(out, f);
    case What::ProgramStatus: return PrintProgramEndings(out, f);
    }
}

} // namespace

void PrintHeading(std::ostream& out, const Heading& h, const FolderFiles& files) {
    const CorpusCounts& c = h.counts;
    int total = c.examples + c.faults + c.slips + c.file_faults + c.random;
    out << "Проверка трансляторов из " << h.student_dir << "\nпо эталонным из " << h.reference_dir
        << ".\nПрограмм: " << total << " (примеров: " << c.examples
        << ", с ошибкой в тексте или на пределе: " << c.faults << ",\nна частые ошибки: " << c.slips
        << ", с ошибкой в файлах: " << c.file_faults << ",\nслучайных: " << c.random << ", --seed "
        << h.seed << ").\n";
    std::vector<std::string> names;
    for (const FolderFile& file : files.copied) names.push_back(file.name);
    PrintNames(out, "Рядом с вашими трансляторами — копии файлов из их каталога", names);
    std::string limit = std::to_string(FolderFileBytes / (1024 * 1024));
    PrintNames(out, "Не копируются, больше " + limit + " МиБ", files.too_large);
    PrintNames(out, "Не копируются, не читаются", files.unreadable);
    PrintNames(out, "Не копируются подкаталоги", files.folders);
    if (!files.folders.empty())
        out << "  Ваш транслятор найдёт в них файл только по полному пути.\n";
    out << "\n";
}

void PrintTally(std::ostream& out, Phase phase, const Tools& tools, const Tally& tally) {
    std::string name = FilesOf(phase).tool;
    out << name << ":" << std::string(TallyColumn - 1 - name.size(), ' ');
    if (!tools[Index(phase)].student) {
        out << "в каталоге нет\n";
        return;
    }
    out << "совпадает с эталоном на " << tally.agreed << " из " << tally.tried << "\n";
    if (!tally.given_up()) return;
    // The runs started side by side before it was given up may run out too.
    std::string margin(TallyColumn, ' ');
    out << margin << "снят после " << TimeoutsToGiveUp
        << " превышений времени; не проверено: " << tally.untried << "\n";
    if (tally.timeouts > TimeoutsToGiveUp)
        out << margin << "(и ещё " << tally.timeouts - TimeoutsToGiveUp
            << " в запусках, начатых до снятия)\n";
}

void PrintFinding(std::ostream& out, Phase phase, const Finding& f) {
    out << "\nПервое расхождение " << FilesOf(phase).tool << " — " << f.what.title << ":\n";
    PrintRows(out, f.what.rows, PlaceOf(phase, f));
    PrintWhat(out, phase, f);
}

} // namespace ternok::check
