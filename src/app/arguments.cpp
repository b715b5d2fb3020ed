// --help and --version, a usage error, and a start without a terminal. The
// texts are written in UTF-8 here and shown in the locale's own character
// set, since they go straight to the terminal.
#include "app/arguments.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <string_view>

namespace ternok {

namespace {

constexpr std::string_view UsageRussian =
    "Использование: ternok [--help | --version]\n"
    "Среда программирования учебного языка: набор текста программы,\n"
    "компиляция и запуск на экране 80 x 25. Запускайте ternok без аргументов\n"
    "в папке с файлами программ и трансляторами preproc.exe, scaner.exe и\n"
    "compiler.exe; такую папку готовит команда ternok-workspace ПАПКА.\n"
    "  --help     эта справка\n"
    "  --version  номер версии\n"
    "Подробнее: man ternok\n"
    "\n";

constexpr std::string_view UsageEnglish =
    "Usage: ternok [--help | --version]\n"
    "A programming environment for a teaching language: type a program,\n"
    "compile it and run it on an 80 x 25 screen. Start ternok without\n"
    "arguments in a folder that holds the program files and the translator\n"
    "tools preproc.exe, scaner.exe and compiler.exe; ternok-workspace DIR\n"
    "makes such a folder.\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "More: man ternok\n";

// `utf8` in the character set `codeset`; nullopt when the set cannot hold
// all of it (a C or POSIX locale has no Cyrillic).
std::optional<std::string> Recode(std::string_view utf8, const char* codeset) {
    if (std::strcmp(codeset, "UTF-8") == 0) return std::string(utf8);
    iconv_t cd = iconv_open(codeset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string result(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inleft = utf8.size();
    char* out = result.data();
    size_t outleft = result.size();
    size_t done = iconv(cd, &in, &inleft, &out, &outleft);
    iconv_close(cd);
    // A character the set lacks is an error, or with some converters a
    // substitution that iconv counts as irreversible: both mean no.
    if (done != 0 || inleft != 0) return std::nullopt;
    result.resize(result.size() - outleft);
    return result;
}

std::string Usage(const char* codeset) {
    return Recode(UsageRussian, codeset).value_or("") + std::string(UsageEnglish);
}

// A complaint in the usage's languages, one line each.
struct Words {
    std::string_view russian, english;
};
constexpr Words UnknownArgument{"неизвестный аргумент", "unknown argument"};
constexpr Words ExtraArgument{"лишний аргумент", "extra argument"};
constexpr Words NoTerminal{"стандартный ввод и вывод должны быть терминалом",
                           "standard input and output must be a terminal"};
constexpr Words NoTerminalType{"полный экран не открыть на терминале типа",
                               "cannot run full-screen on terminal type"};
constexpr Words NoTermVariable{"переменная TERM не задана", "the TERM variable is not set"};
constexpr Words TryAnotherType{"попробуйте так: TERM=xterm-256color ternok",
                               "try: TERM=xterm-256color ternok"};

std::string Line(std::string_view words, const std::string& tail) {
    std::string line = "ternok: ";
    line += words;
    line += tail;
    line += '\n';
    return line;
}

// `tail` follows the words unchanged: an argument is in the terminal's own
// character set already.
std::string Complaint(Words words, const char* codeset, const std::string& tail = "") {
    std::string text;
    if (auto russian = Recode(words.russian, codeset)) text = Line(*russian, tail);
    return text + Line(words.english, tail);
}

// A complaint and a hint, both lines of one language together.
std::string ComplaintWithHint(Words words, Words hint, const char* codeset,
                              const std::string& tail) {
    std::string text;
    auto russian = Recode(words.russian, codeset);
    auto russian_hint = Recode(hint.russian, codeset);
    if (russian && russian_hint) text = Line(*russian, tail) + Line(*russian_hint, "");
    text += Line(words.english, tail);
    return text + Line(hint.english, "");
}

std::string Quoted(std::string_view arg) {
    std::string quoted = " '";
    quoted += arg;
    quoted += '\'';
    return quoted;
}

// The first argument not taken, named: an unknown one, or one after the
// option that stands alone.
std::string NotTaken(int argc, const char* const* argv, const char* codeset) {
    std::string_view first = argv[1];
    if ((first == "--help" || first == "--version") && argc > 2)
        return Complaint(ExtraArgument, codeset, Quoted(argv[2]));
    return Complaint(UnknownArgument, codeset, Quoted(first));
}

// Writes the whole text; false when the stream refused it (a full disk, a
// closed pipe), so that the status can say so.
bool Put(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

} // namespace

std::optional<int> HandleArguments(int argc, const char* const* argv, const char* codeset,
                                   std::FILE* out, std::FILE* err) {
    if (argc <= 1) return std::nullopt;
    std::string_view arg = argv[1];
    std::string answer;
    if (argc == 2 && arg == "--version") {
        answer = std::string("ternok ") + TERNOK_VERSION + "\n";
    } else if (argc == 2 && arg == "--help") {
        answer = Usage(codeset);
    } else {
        Put(err, NotTaken(argc, argv, codeset) + Usage(codeset));
        return 2;
    }
    if (Put(out, answer)) return 0;
    std::fprintf(err, "ternok: cannot write the answer: %s\n", std::strerror(errno));
    return 1;
}

std::optional<int> HandleArguments(int argc, const char* const* argv) {
    if (argc <= 1) return std::nullopt;
    std::setlocale(LC_CTYPE, "");
    return HandleArguments(argc, argv, nl_langinfo(CODESET), stdout, stderr);
}

std::string NoTerminalMessage(const char* codeset) { return Complaint(NoTerminal, codeset); }

void SayNoTerminal() {
    std::setlocale(LC_CTYPE, "");
    Put(stderr, NoTerminalMessage(nl_langinfo(CODESET)));
}

std::string NoTerminalTypeMessage(const char* term, const char* codeset) {
    if (term == nullptr || *term == '\0')
        return ComplaintWithHint(NoTermVariable, TryAnotherType, codeset, "");
    return ComplaintWithHint(NoTerminalType, TryAnotherType, codeset, Quoted(term));
}

void SayNoTerminalType(const char* term) {
    std::setlocale(LC_CTYPE, "");
    Put(stderr, NoTerminalTypeMessage(term, nl_langinfo(CODESET)));
}

} // namespace ternok
