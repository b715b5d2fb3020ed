#include "report/signal_words.h"

#include <csignal>
#include <cstring>
#include <string_view>

#include "shared/cp866.h"

namespace ternok {

namespace {

struct Meaning {
    int signal;
    const char* words;
};

// The signals a program ends by, by fault or from outside, with what they
// most often mean for a student's C or Python program. SIGKILL from the
// editor itself has words of its own (KilledByEditor).
constexpr Meaning Meanings[] = {
    {SIGHUP, "закрыт его терминал."_cp},
    {SIGINT, "прерывание (Ctrl+C)."_cp},
    {SIGQUIT, "аварийный выход (Ctrl+\\)."_cp},
    {SIGILL, "недопустимая команда процессора."_cp},
    {SIGTRAP, "ловушка отладки (точка останова)."_cp},
    {SIGABRT, "аварийный останов: abort(), assert или необработанное исключение."_cp},
    {SIGBUS, "обращение к памяти по недопустимому адресу."_cp},
    {SIGFPE, "ошибка в арифметике: деление на ноль или переполнение при делении."_cp},
    {SIGKILL, "его остановили извне (kill -9) или системе не хватило памяти."_cp},
    {SIGSEGV, "обращение к чужой памяти: неверный указатель или индекс вне массива."_cp},
    {SIGPIPE, "запись в канал, из которого никто не читает."_cp},
    {SIGALRM, "сработал таймер alarm()."_cp},
    {SIGTERM, "его остановили извне (kill)."_cp},
    {SIGXCPU, "исчерпан предел процессорного времени (ulimit -t)."_cp},
    {SIGXFSZ, "превышен предел размера файла (ulimit -f)."_cp},
    {SIGSYS, "недопустимый системный вызов."_cp},
};

constexpr const char* KilledByEditor = "его остановил редактор: сам по Ctrl+C он не завершился."_cp;

// Each stands on an explanation line of its own, after "    - ", within 79
// columns: a line of 80 would take the row below too.
constexpr std::size_t MeaningWidth = 79 - 6;
constexpr bool EveryMeaningFits() {
    for (const Meaning& m : Meanings)
        if (std::string_view(m.words).size() > MeaningWidth) return false;
    return std::string_view(KilledByEditor).size() <= MeaningWidth;
}
static_assert(EveryMeaningFits(), "a signal's words are wider than an explanation line");

} // namespace

std::string SignalName(int signal) {
    const char* abbrev = sigabbrev_np(signal);
    if (abbrev == nullptr) return "";
    std::string name = "SIG";
    name += abbrev;
    return name;
}

const char* SignalMeaning(const ChildEnd& end) {
    if (end.killed) return KilledByEditor;
    for (const Meaning& m : Meanings)
        if (m.signal == end.signal) return m.words;
    return nullptr;
}

} // namespace ternok
