#include "compiler/options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ternok::tools {

namespace {

// An option the compiler does not know: its status when run by hand.
constexpr int UsageStatus = 64;

constexpr std::string_view Help =
    "compiler.exe: Phase02.tmp и FileName.tmp -> исполняемый файл, имя которого\n"
    "записано в FileName.tmp, и ProgText.txt (текст программы для отладчика).\n"
    "\n"
    "  -S, --listing  ещё и листинг ИМЯ.lst рядом с исполняемым файлом: строки\n"
    "                 текста, под каждой адреса, байты и команды её кода;\n"
    "                 вверху места переменных\n"
    "  -O0            простой код: все переменные в памяти, каждая операция\n"
    "                 по порядку, без повторного использования и особых приёмов\n"
    "  --help         эта справка\n";

} // namespace

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The environment's blanks, and a name where it puts the executable's:
        // the name comes from FileName.tmp.
        if (!arg.starts_with('-')) continue;
        if (arg == "--help") {
            std::fwrite(Help.data(), 1, Help.size(), stdout);
            std::exit(0);
        }
        if (arg == "-S" || arg == "--listing") {
            options.listing = true;
        } else if (arg == "-O0") {
            options.plain = true;
        } else {
            std::printf("\nНеизвестный параметр %.*s: compiler.exe --help\n",
                        static_cast<int>(arg.size() > 40 ? 40 : arg.size()), arg.data());
            std::exit(UsageStatus);
        }
    }
    return options;
}

} // namespace ternok::tools
