// What the fuzzers share: a small random generator, the targets, the case
// files they leave behind, and the loop that runs one target for a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ternok::fuzz {

using Bytes = std::string;

// xorshift64*: fast, and the same sequence from the same seed everywhere.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9e3779b97f4a7c15ull + 1) {}
    uint64_t next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 0x2545f4914f6cdd1dull;
    }
    uint32_t below(uint32_t n) { return n ? static_cast<uint32_t>(next() % n) : 0; }
    bool chance(int percent) { return below(100) < static_cast<uint32_t>(percent); }
    uint32_t between(uint32_t lo, uint32_t hi) { return lo + below(hi - lo + 1); } // both included
};

// A fuzz target: makes inputs (new ones, or from earlier ones) and checks
// one, giving "" when every property held or what went wrong.
struct Target {
    const char* name; // also the folder of its saved cases
    const char* unit; // what the rate counts: "keys", "inputs"
    Bytes (*generate)(Rng& rng, const std::vector<Bytes>& earlier);
    std::string (*check)(const Bytes& input);
    uint64_t (*units)(const Bytes& input); // how many `unit` an input holds
};

const std::vector<Target>& Targets();

// For targets whose inputs count one each.
inline uint64_t OneInput(const Bytes&) { return 1; }

// FNV-1a: names a case file, and seeds what a check does at random, so
// that a saved case is checked the same way again.
uint64_t HashOf(const Bytes& b);
const Target* FindTarget(const std::string& name);

// ---- Cases ---------------------------------------------------------------------

// The cases saved for a target under `dir` (dir/NAME/*), sorted by name.
std::vector<std::string> CaseFiles(const std::string& dir, const Target& target);
Bytes ReadCase(const std::string& path);
// Saves `input` as dir/NAME/crash-HASH; returns the path.
std::string SaveCase(const std::string& dir, const Target& target, const Bytes& input);

// ---- Memory ------------------------------------------------------------------------

// The bytes the heap holds for the program now: the sanitizer's count in its
// build, the C library's otherwise, so that a check of growth can fail in
// every build (the release build under the heap checks too).
std::size_t HeapInUse();

// ---- Running ----------------------------------------------------------------------

struct RunResult {
    uint64_t inputs = 0, units = 0;
    double seconds = 0;
    std::string failure; // "" when none
    Bytes failing;       // the input that failed
};

// An input whose check takes longer than this hangs: generous under the
// sanitizers, for the longest inputs cut byte by byte.
constexpr unsigned DefaultInputSeconds = 10;

// Runs the target from `seed` for `seconds` or `most_inputs` inputs,
// whichever comes first (0: no limit of that kind). A failing input is
// saved under cases_dir when that is not empty, also when the process dies
// of it (a sanitizer report, a crash, a hang past input_seconds).
RunResult RunTarget(const Target& target, uint64_t seed, double seconds, uint64_t most_inputs,
                    const std::string& cases_dir, unsigned input_seconds = DefaultInputSeconds);

} // namespace ternok::fuzz
