/*
 * Runs one fuzz target in a loop and keeps the inputs that break it. RunTarget generates an input,
 * checks it under an alarm and feeds it back as material for later ones; a reported failure goes
 * through SaveCase. When the check kills the process instead, the signal handler or the
 * sanitizer's death callback saves the input from the file-level variables RunTarget set
 * beforehand. Both ways build the path with CasePath and write with WriteWhole, so an input gets
 * the same file name however it failed.
 */
#include "fuzz_common.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "targets.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
extern "C" std::size_t __sanitizer_get_current_allocated_bytes(); // in the sanitizer's runtime
#endif

namespace ternok::fuzz {

const std::vector<Target>& Targets() {
    static const std::vector<Target> all = {KeyTarget(), ChildOutputTarget(), ChildEscapesTarget(),
                                            FileTarget()};
    return all;
}

// The pointer leads into the static list of Targets(), so it stays valid while the program runs;
// an unknown name gives null.
const Target* FindTarget(const std::string& name) {
    for (const Target& t : Targets())
        if (name == t.name) return &t;
    return nullptr;
}

// ---- Case files ------------------------------------------------------------------

namespace {

// Async-signal-safe: also runs as the process dies.
uint64_t Fnv(const char* p, std::size_t n) {
    uint64_t h = 1469598103934665603ull;
    // The cast matters where char is signed: byte 0xff would otherwise widen to 64 one bits and
    // change the whole hash, not just its low byte.
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint8_t>(p[i])) * 1099511628211ull;
    return h;
}

// Builds dir/name/crash-HASH into out (PATH_MAX bytes) by hand: this also
// runs as the process dies.
void CasePath(char* out, std::size_t size, const char* dir, const char* name, uint64_t hash,
              std::size_t* folder_length) {
    std::size_t n = 0;
    // Stops one short of size to leave room for the terminator, so a path that is too long is cut.
    auto add = [&](const char* s) {
        while (*s && n + 1 < size) out[n++] = *s++;
        out[n] = '\0';
    };
    add(dir);
    add("/");
    add(name);
    // For dir "cases" and name "keys" this is 10, the length of "cases/keys": callers cut the path
    // there to create the folder.
    if (folder_length) *folder_length = n;
    add("/crash-");
    char hex[17];
    // Filled from the right, with leading zeros: hash 0x1f gives fourteen zeros, then "1f".
    for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = "0123456789abcdef"[hash & 15];
    hex[16] = '\0';
    add(hex);
}

bool WriteWhole(const char* path, const char* p, std::size_t n) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // One write may take only part of the bytes; an error leaves n above 0, which the return
    // reports as failure.
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0) break;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return close(fd) == 0 && n == 0;
}

} // namespace

uint64_t HashOf(const Bytes& b) { return Fnv(b.data(), b.size()); }

// A folder that can't be opened gives an empty list. The sort is needed because readdir promises
// no order.
std::vector<std::string> CaseFiles(const std::string& dir, const Target& target) {
    std::vector<std::string> files;
    std::string folder = dir + "/" + target.name;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') files.push_back(folder + "/" + e->d_name);
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

Bytes ReadCase(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Equal inputs share a path, so saving one again rewrites its file. The mkdir results are ignored
// since the folders usually exist; a real failure shows when the file can't be opened, and gives
// "".
std::string SaveCase(const std::string& dir, const Target& target, const Bytes& input) {
    char path[4096];
    std::size_t folder = 0;
    CasePath(path, sizeof path, dir.c_str(), target.name, Fnv(input.data(), input.size()), &folder);
    mkdir(dir.c_str(), 0755);
    mkdir(std::string(path, folder).c_str(), 0755);
    return WriteWhole(path, input.data(), input.size()) ? path : "";
}

// ---- Memory ------------------------------------------------------------------------

// glibc's count: what the arenas hand out, and the blocks mapped on their own.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// ---- When the process dies of an input ---------------------------------------------

namespace {

// Everything the dying process needs, set up before each input.
const Bytes* Current = nullptr;
const char* CurrentName = nullptr;
char CasesDir[2048];

void SaveCurrent() {
    // Current is null outside a check, so a death while generating saves nothing.
    if (Current == nullptr || CasesDir[0] == '\0') return;
    char path[4096];
    std::size_t folder = 0;
    CasePath(path, sizeof path, CasesDir, CurrentName, Fnv(Current->data(), Current->size()),
             &folder);
    // Copied into a stack buffer and not a std::string as in SaveCase: the heap may be locked or
    // damaged when this runs.
    char dir[4096];
    std::memcpy(dir, path, folder);
    dir[folder] = '\0';
    mkdir(CasesDir, 0755);
    mkdir(dir, 0755);
    if (!WriteWhole(path, Current->data(), Current->size())) return;
    const char* say = "\nfuzz: the input is saved as ";
    [[maybe_unused]] ssize_t w = write(2, say, strlen(say));
    w = write(2, path, strlen(path));
    w = write(2, "\n", 1);
}

void OnDeadlySignal(int sig) {
    if (sig == SIGALRM) {
        const char* say = "\nfuzz: an input ran past its time limit (a hang)";
        [[maybe_unused]] ssize_t w = write(2, say, strlen(say));
    }
    SaveCurrent();
    // The signal is blocked while its handler runs, so the raised one arrives on return and, with
    // the default action back, ends the process with its true cause.
    signal(sig, SIG_DFL);
    raise(sig);
}

void WatchTheProcess() {
    static bool done = false;
    if (done) return;
    // The handlers serve the whole process, while RunTarget is called once per target.
    done = true;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(SaveCurrent); // the sanitizers' own reports end here
    const int deadly[] = {SIGALRM};
#else
    const int deadly[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGALRM};
#endif
    for (int sig : deadly) {
        struct sigaction sa {};
        sa.sa_handler = OnDeadlySignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_ONSTACK;
        sigaction(sig, &sa, nullptr);
    }
}

} // namespace

// ---- Running -----------------------------------------------------------------------

RunResult RunTarget(const Target& target, uint64_t seed, double seconds, uint64_t most_inputs,
                    const std::string& cases_dir, unsigned input_seconds) {
    using Clock = std::chrono::steady_clock;
    WatchTheProcess();
    CasesDir[0] = '\0';
    if (cases_dir.size() < sizeof CasesDir) std::strcpy(CasesDir, cases_dir.c_str());
    CurrentName = target.name;
    Rng rng(seed);
    std::vector<Bytes> earlier; // the last inputs, for mutating
    constexpr std::size_t Kept = 64;
    RunResult result;
    Clock::time_point start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // Both limits are tested only between inputs, so a check under way is finished first. With
    // both at 0, only a failure ends the loop.
    while ((seconds <= 0 || elapsed() < seconds) &&
           (most_inputs == 0 || result.inputs < most_inputs)) {
        Bytes input = target.generate(rng, earlier);
        Current = &input;
        // An input_seconds of 0 sets no alarm, hence no limit.
        alarm(input_seconds);
        std::string failure = target.check(input);
        alarm(0);
        // Cleared before input is moved from or goes out of scope, as Current points at that
        // local.
        Current = nullptr;
        ++result.inputs;
        result.units += target.units(input);
        if (!failure.empty()) {
            result.failure = failure;
            result.failing = input;
            if (!cases_dir.empty()) SaveCase(cases_dir, target, input);
            break;
        }
        // Once 64 are kept, a new input replaces a random one. The move comes last because units
        // and the failure branch still read input.
        if (earlier.size() < Kept)
            earlier.push_back(std::move(input));
        else
            earlier[rng.below(Kept)] = std::move(input);
    }
    result.seconds = elapsed();
    return result;
}

} // namespace ternok::fuzz
