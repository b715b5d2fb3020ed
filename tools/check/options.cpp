/*
 * Turns the command line into Options, or into a message about the first argument that does not
 * fit. ParseOptions goes through the arguments once, SetValue converts and range-checks each
 * value, and the folders are counted at the end. Nothing is printed here; the caller shows the
 * message with Usage.
 */
#include "check/options.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace ternok::check {

// Defaults and exit statuses are repeated here as plain text, so a change to them in the code must
// be made here too.
const char* const Usage = R"(Использование: ternok-check [ПАРАМЕТР]... [КАТАЛОГ]

Проверяет ваши трансляторы из КАТАЛОГА (без него — из текущего каталога)
по эталонным. Каждый из preproc.exe, scaner.exe и compiler.exe, что есть в
КАТАЛОГЕ, работает между эталонными фазами во временном каталоге проверки,
где лежат и копии остальных файлов КАТАЛОГА, на встроенных программах:
примеры, программа на каждый код завершения, ошибки в файлах, случайные
программы. Что он пишет, сравнивается с тем, что пишет эталон: Phase01.tmp
и Phase02.tmp байт в байт, у компилятора — вывод и код завершения
созданной им программы.

  --seed N           начальное число случайных программ (по умолчанию 1)
  --count N          сколько случайных программ (по умолчанию 300)
  --timeout СЕКУНДЫ  предел времени одного запуска (по умолчанию 10)
  --jobs N           сколько программ проверять одновременно (по умолчанию
                     по одной на процессор, не больше 4)
  --tools КАТАЛОГ    эталонные трансляторы из КАТАЛОГА, а не установленные
  --help             эта справка
  --version          номер версии

Код завершения: 0, когда каждая фаза совпала с эталоном на каждой
программе; 1, когда какая-то разошлась; 2 при неверном вызове или когда
проверять нечего. Подробнее: man ternok-check, PHASES.md.
)";

namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number low, Number high, Number& value) {
    // The whole text must be the number: "10s" stops short of the end, and "+5" or " 5" does not
    // parse. `value` may be overwritten even when the range test then fails, as with 5000 for a
    // limit of 3600, so the caller must drop it on false.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// Must name the same options as SetValue, which takes whatever it does not recognise for --tools.
bool TakesValue(std::string_view option) {
    return option == "--seed" || option == "--count" || option == "--timeout" ||
           option == "--jobs" || option == "--tools";
}

// False when `value` is not one the option takes.
bool SetValue(std::string_view option, std::string_view value, Options& options) {
    // The type is spelled out because 0 is an int and UINT64_MAX is not, so it could not be
    // deduced.
    if (option == "--seed") return ParseNumber<uint64_t>(value, 0, UINT64_MAX, options.seed);
    if (option == "--count") return ParseNumber(value, 0, 100000, options.count);
    if (option == "--timeout") return ParseNumber(value, 1, 3600, options.seconds);
    if (option == "--jobs") return ParseNumber(value, 1, 16, options.jobs);
    options.tools = std::string(value);
    return true;
}

} // namespace

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options options;
    std::vector<std::string_view> folders;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // A lone "-" is a folder name, and so is everything after "--": `-- -x` means the folder
        // "-x".
        if (options_end || arg == "-" || !arg.starts_with('-')) {
            folders.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--help" || arg == "--version") {
            (arg == "--help" ? options.help : options.version) = true;
        } else if (!TakesValue(arg)) {
            // "--seed=5" ends here as well: a value has to be an argument of its own.
            error = "неизвестный параметр " + std::string(arg);
            return std::nullopt;
        } else if (i + 1 == argc) {
            // This test keeps the ++i of the next branch inside argv. That branch takes the next
            // argument whatever it looks like, so `--tools --help` names a folder "--help".
            error = "после " + std::string(arg) + " нужно значение";
            return std::nullopt;
        } else if (std::string_view value = argv[++i]; !SetValue(arg, value, options)) {
            error = "неверное значение " + std::string(arg) + ": " + std::string(value);
            return std::nullopt;
        }
    }
    // Tested after the loop, so a bad option is reported before a second folder, wherever the two
    // stand.
    if (folders.size() > 1) {
        error = "каталог можно указать только один";
        return std::nullopt;
    }
    if (!folders.empty()) options.dir = std::string(folders.front());
    return options;
}

} // namespace ternok::check
