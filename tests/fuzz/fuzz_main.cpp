// The fuzzers as a program:
//   ternok_fuzz [--seconds N] [--seed S] [--cases DIR] [--input-seconds N] [TARGET ...]
//   ternok_fuzz --replay FILE ...     (each FILE under DIR/TARGET/)
// With no TARGET, or "all", every target runs; the seconds are shared out
// among them. A failing input is saved under DIR/TARGET/ (by default the
// cases folder of the source tree, which a unit test replays); so is one
// whose check runs longer than --input-seconds (DefaultInputSeconds), as a
// hang.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "fuzz_common.h"

using namespace ternok::fuzz;

namespace {

// Each case has the time limit of an input: a hang ends the process.
int Replay(const std::vector<std::string>& files, unsigned input_seconds) {
    int failed = 0;
    for (const std::string& file : files) {
        std::size_t slash = file.rfind('/');
        std::size_t before =
            slash == std::string::npos ? std::string::npos : file.rfind('/', slash - 1);
        std::string folder =
            slash == std::string::npos
                ? ""
                : file.substr(before == std::string::npos ? 0 : before + 1,
                              slash - (before == std::string::npos ? 0 : before + 1));
        const Target* target = FindTarget(folder);
        if (!target) {
            std::fprintf(stderr, "%s: not in the folder of a target\n", file.c_str());
            return 2;
        }
        alarm(input_seconds);
        std::string failure = target->check(ReadCase(file));
        alarm(0);
        std::printf("%s: %s\n", file.c_str(), failure.empty() ? "holds" : failure.c_str());
        failed += !failure.empty();
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    uint64_t seed = static_cast<uint64_t>(std::time(nullptr));
    std::string cases = TERNOK_FUZZ_CASES;
    unsigned input_seconds = DefaultInputSeconds;
    std::vector<std::string> names, replay;
    bool replaying = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--cases" && i + 1 < argc)
            cases = argv[++i];
        else if (a == "--input-seconds" && i + 1 < argc)
            input_seconds = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--replay")
            replaying = true;
        else if (replaying)
            replay.push_back(a);
        else if (a != "all")
            names.push_back(a);
    }
    if (replaying) return Replay(replay, input_seconds);
    std::vector<const Target*> targets;
    for (const std::string& n : names) {
        const Target* t = FindTarget(n);
        if (!t) {
            std::fprintf(stderr, "ternok_fuzz: no target '%s'\n", n.c_str());
            return 2;
        }
        targets.push_back(t);
    }
    if (targets.empty())
        for (const Target& t : Targets()) targets.push_back(&t);
    int status = 0;
    for (const Target* t : targets) {
        double share = seconds / static_cast<double>(targets.size());
        RunResult r = RunTarget(*t, seed, share, 0, cases, input_seconds);
        std::printf("%-13s %12llu %s in %6.1f s: %10.0f %s/s (%llu inputs, seed %llu)%s\n", t->name,
                    static_cast<unsigned long long>(r.units), t->unit, r.seconds,
                    r.seconds > 0 ? static_cast<double>(r.units) / r.seconds : 0.0, t->unit,
                    static_cast<unsigned long long>(r.inputs),
                    static_cast<unsigned long long>(seed), r.failure.empty() ? "" : "  FAILED");
        std::fflush(stdout);
        if (!r.failure.empty()) {
            std::printf("  %s\n  saved under %s/%s/\n", r.failure.c_str(), cases.c_str(), t->name);
            status = 1;
        }
    }
    return status;
}
