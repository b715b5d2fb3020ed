/*
 * Turns the command line into an Options value through a table that pairs each spelling with the
 * flag it sets, and holds the help text passed along with it.
 */
#include "compiler/options.h"

#include <string_view>

#include "common/arguments.h"

namespace ternok::tools {

namespace {

// Spells out the options and exit codes by hand, so a change to either needs one here too. An exit
// status has 8 bits, so codes above 255 are listed less 255: 257 becomes 2, which an unknown
// option also gives.
constexpr std::string_view Help =
    "compiler.exe: Phase02.tmp и FileName.tmp -> исполняемый файл, имя которого\n"
    "записано в FileName.tmp, и рядом ИМЯ.txt (текст программы для отладчика).\n"
    "Строки текста (в сообщениях, для отладчика) берёт, как их набрали, из\n"
    "ProgText.tmp, если он рядом.\n"
    "\n"
    "  -S, --listing  ещё и листинг ИМЯ.lst рядом с исполняемым файлом: строки\n"
    "                 текста, под каждой адреса, байты и команды её кода;\n"
    "                 вверху места переменных\n"
    "  -O0            простой код: все переменные в памяти, каждая операция\n"
    "                 по порядку, без повторного использования и особых приёмов\n"
    "  --help         эта справка\n"
    "\n"
    "Код завершения: 0 - исполняемый файл записан; 145 и 243-258 - ошибка в\n"
    "программе, показанная с её местом (256, 257, 258 выходят как 1, 2, 3);\n"
    "201 - Phase02.tmp или FileName.tmp не читается; 202 - файл не в том виде,\n"
    "что пишет scaner.exe, или слишком велик; 203 - исполняемый файл не\n"
    "записывается или в FileName.tmp нет имени; 2 - и неизвестный параметр\n"
    "(тогда ничего не прочитано и не записано); 70 - внутренняя ошибка\n"
    "компилятора.\n";

} // namespace

Options ParseOptions(int argc, char** argv) {
    Options options;
    // Both spellings of the listing option point at one field; the pointers lead into the local
    // options, which outlives the call.
    ReadArguments(
        argc, argv, "compiler.exe", Help,
        {{"-S", &options.listing}, {"--listing", &options.listing}, {"-O0", &options.plain}});
    return options;
}

} // namespace ternok::tools
