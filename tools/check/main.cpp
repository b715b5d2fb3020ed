// ternok-check [DIR]: the translator tools a student wrote, each against the
// reference's, over the programs the check carries in itself.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <thread>

#include "check/locate.h"
#include "check/options.h"
#include "check/report.h"

using namespace ternok::check;

namespace {

constexpr int Agree = 0, Differ = 1, CannotCheck = 2;

int Fail(const std::string& message) {
    std::cerr << "ternok-check: " << message << "\n";
    return CannotCheck;
}

// A line on the terminal while the check runs, rewritten as it goes.
void ShowProgress(size_t done, size_t total) {
    if (!isatty(2)) return;
    if (done < total)
        std::cerr << "\rпрограмма " << done + 1 << " из " << total << std::flush;
    else
        std::cerr << "\r" << std::string(30, ' ') << "\r" << std::flush;
}

// Tools of students' own are often scripts, each start a slow one: the cases
// go faster side by side. A lab machine is shared, so no more than four.
int Jobs(const Options& options) {
    if (options.jobs > 0) return options.jobs;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
}

int CheckFolder(const Options& options) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.dir, ec)) return Fail(options.dir + " — не каталог");
    std::string looked;
    auto reference = ReferenceFolder(options.tools, looked);
    if (!reference)
        return Fail("нет эталонных трансляторов в " + looked + " (другой каталог задаёт --tools)");
    Tools tools = FindTools(*reference, options.dir);
    bool any = false;
    for (const PhaseTools& t : tools) any = any || t.student;
    if (!any)
        return Fail("в " + options.dir + " нет ни preproc.exe, ни scaner.exe, ни compiler.exe");
    Heading heading{
        std::filesystem::weakly_canonical(options.dir, ec).string(), *reference, {}, options.seed};
    std::vector<Case> corpus = BuildCorpus(options.seed, options.count, heading.counts);
    FolderFiles beside = ReadFolderFiles(options.dir, TranslationFiles(corpus));
    PrintHeading(std::cout, heading, beside);
    Limits limits;
    limits.seconds = options.seconds;
    Outcome outcome;
    try {
        outcome = CheckAll(corpus, tools, beside.copied, limits, Jobs(options),
                           [&](size_t done) { ShowProgress(done, corpus.size()); });
    } catch (const ScratchError& e) {
        return Fail(e.what());
    }
    if (Interrupted()) return CannotCheck;

    bool all_agree = true;
    for (Phase phase : Phases) {
        PrintTally(std::cout, phase, tools, outcome.tallies[Index(phase)]);
        if (IsReference(tools[Index(phase)])) std::cout << "  (это и есть эталонный транслятор)\n";
    }
    for (Phase phase : Phases) {
        const Tally& tally = outcome.tallies[Index(phase)];
        if (tally.first) PrintFinding(std::cout, phase, *tally.first);
        all_agree = all_agree && !tally.first && tally.untried == 0;
    }
    for (const std::string& title : outcome.reference_faults)
        std::cerr << "ternok-check: сбой эталонного транслятора на программе\n  «" << title
                  << "»: она не в счёт\n";
    return all_agree ? Agree : Differ;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "ternok-check: " << error << "\n\n" << Usage;
        return CannotCheck;
    }
    if (options->help || options->version) {
        if (options->help) std::cout << Usage;
        if (options->version) std::cout << "ternok-check " TERNOK_VERSION "\n";
        return std::cout.flush() ? Agree : Differ;
    }
    CatchInterrupts();
    int status = CheckFolder(*options);
    if (Interrupted()) {
        std::cout.flush(); // what was said so far, before the signal ends the check
        EndByInterrupt();
    }
    return status;
}
