/*
 * Feeds a script of integers to the program as its keyboard input and reads back what it drew, so
 * a test needs no terminal. Fresh resets the one shared backend and attaches it; the program then
 * runs until it returns or until readinput or terminate leaves it by an exception. The index
 * `next` ties the input calls together: readinput and waitkey move it, while input_pending just
 * looks ahead. The rest builds scripts, reads the screen and grid, and gives tests a temporary
 * folder to work in.
 */
#include "harness.h"

#include <dirent.h>
#include <ftw.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/mainloop.h"
#include "editor/grid.h"
#include "shared/cp866.h"
#include "ui/console.h"

namespace ternok::test {

// ---- The scripted backend ---------------------------------------------------

namespace {

// The paste codes are not markers: they stand for input that readinput hands on.
bool IsMarker(int entry) { return entry == PauseForChild || entry == WaitForOutput; }

// Colours are left out, so a change of attributes alone does not end a WaitForOutput.
bool SameCharacters(const ScreenImage& a, const ScreenImage& b) {
    for (int y = 1; y <= ScreenHeight; ++y)
        for (int x = 1; x <= ScreenWidth; ++x)
            if (a.at(x, y).ch != b.at(x, y).ch) return false;
    return true;
}

} // namespace

// A paste is handed on as one input: {PasteBegin, 97, 98, PasteEnd} fills `pasted` with "ab",
// returns PastedInput and adds one to keys_read.
int ScriptedBackend::readinput(std::string& pasted) {
    while (next < script.size() && IsMarker(script[next])) ++next;
    if (next >= script.size()) throw ScriptEnd{};
    ++keys_read;
    if (script[next] != PasteBegin) return script[next++];
    pasted.clear();
    // The increment in the condition steps over PasteBegin first. With no PasteEnd, `next` ends
    // one past the script's size, which is why the bounds are tested with < and >=.
    while (++next < script.size() && script[next] != PasteEnd)
        pasted += static_cast<char>(script[next]);
    ++next;
    return PastedInput;
}

// Works on a copy of `next`, so asking never uses up input. With keys_only, whole pastes are
// skipped as well as markers.
bool ScriptedBackend::input_pending(bool keys_only) {
    size_t at = next;
    while (at < script.size() &&
           (IsMarker(script[at]) || (keys_only && script[at] == PasteBegin))) {
        if (script[at] == PasteBegin)
            while (at < script.size() && script[at] != PasteEnd) ++at;
        ++at;
    }
    return typeahead && at < script.size();
}

// False means that no key is due, whether poll saw output or ran out of time.
bool ScriptedBackend::waitkey(const int* fds, int nfds, int timeout_ms) {
    if (next < script.size() && script[next] == WaitForOutput) {
        // With the marker at entry 3, the first call stores 3 and the screen; a later call that
        // finds another character moves `next` to 4 and can report the key there at once.
        if (output_mark != next) { // the screen before the child's output
            output_mark = next;
            before_output = con::screen();
        } else if (!SameCharacters(before_output, con::screen())) {
            ++next;
        }
    }
    while (next < script.size() && script[next] == PasteBegin) { // a key is wanted: drop it
        while (next < script.size() && script[next] != PasteEnd) ++next;
        ++next;
    }
    // PauseForChild is not stepped over here, so each further call returns false until readinput
    // passes it.
    if (next < script.size() && !IsMarker(script[next])) return true;
    std::vector<pollfd> p;
    for (int i = 0; i < nfds; ++i) p.push_back(pollfd{fds[i], POLLIN, 0});
    poll(p.data(), p.size(), timeout_ms);
    return false;
}

// ---- Scripts -------------------------------------------------------------

std::vector<int> Keys(const std::string& text) {
    std::vector<int> k;
    // Unsigned matters: as a signed char, byte 254 would become -2, which is PauseForChild.
    for (unsigned char c : text) k.push_back(c);
    return k;
}

namespace {
// An extended key takes two entries, 0 and then its scan code, so Up(2) gives four.
std::vector<int> Extended(int scan, int n) {
    std::vector<int> k;
    for (int i = 0; i < n; ++i) {
        k.push_back(0);
        k.push_back(scan);
    }
    return k;
}
} // namespace

std::vector<int> Up(int n) { return Extended(scan::Up, n); }
std::vector<int> Down(int n) { return Extended(scan::Down, n); }
std::vector<int> Left(int n) { return Extended(scan::Left, n); }
std::vector<int> Right(int n) { return Extended(scan::Right, n); }

std::vector<int> Choose(Command command) {
    // The steps left bring the highlight to a known end from any place, provided it stops there
    // and does not wrap; the steps right count from that end.
    return std::vector<int>{Tab} + Left(AmountPoint - 1) + Right(ItemOf(command)) + Enter;
}

std::vector<int> Paste(const std::string& text) {
    return std::vector<int>{PasteBegin} + Keys(text) + PasteEnd;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<int> operator+(std::vector<int> a, int b) {
    a.push_back(b);
    return a;
}

// ---- Running --------------------------------------------------------------

ScriptedBackend& Fresh(std::vector<int> script) {
    // Static, so the attached pointer stays valid after the return. A later call clears the
    // counters and on_present seen through an earlier reference.
    static ScriptedBackend backend;
    backend = ScriptedBackend{};
    backend.script = std::move(script);
    con::attach(&backend);
    ResetAllState();
    return backend;
}

int RunProgram(std::vector<int> script) { return RunWithKeys(std::move(script), RunTernok); }

// ---- Reading the screen --------------------------------------------------------

std::string Utf8(const std::string& cp866) {
    std::string out;
    char buf[4];
    // `buf` has no terminator; the length EncodeUtf8 returns bounds the append.
    for (unsigned char c : cp866) out.append(buf, EncodeUtf8(Cp866ToUnicode[c], buf));
    return out;
}

std::string Cp866(const std::string& utf8) {
    std::string out;
    // DecodeUtf8 moves `i` on itself. A character without a CP866 code becomes '?', so it does not
    // survive the way back.
    for (size_t i = 0; i < utf8.size();) {
        int c = UnicodeToCp866(DecodeUtf8(utf8.data(), utf8.size(), i));
        out += static_cast<char>(c < 0 ? '?' : c);
    }
    return out;
}

std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Rep(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string Row(int y, int x1, int x2) {
    std::string bytes;
    for (int x = x1; x <= x2; ++x) bytes += static_cast<char>(con::screen().at(x, y).ch);
    return Utf8(bytes);
}

std::vector<std::string> ScreenText() {
    std::vector<std::string> rows;
    for (int y = 1; y <= ScreenHeight; ++y) rows.push_back(Row(y));
    return rows;
}

const Cell& At(int x, int y) { return con::screen().at(x, y); }
int Fg(int x, int y) { return At(x, y).fg(); }
int Bg(int x, int y) { return At(x, y).bg(); }

std::string GridRow(unsigned r) {
    // Reads MaxX bytes in one go, which relies on a row's cells lying side by side. The result
    // stays in CP866, unlike that of Row.
    std::string s(reinterpret_cast<const char*>(&Cell866(r, 0)), MaxX);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void SetGrid(unsigned r, unsigned c, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) Cell866(r, c + i) = static_cast<uint8_t>(text[i]);
}

// ---- Files ----------------------------------------------------------------------

ScratchDir::ScratchDir() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) previous_ = cwd;
    std::string tmpl = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    tmpl += "/ternok-unit.XXXXXX";
    // mkdtemp writes the final name over the X's in place. Going on after a failure would let
    // tests write into the folder they were started from.
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    path_ = tmpl;
    if (chdir(path_.c_str()) != 0) std::abort();
}

namespace {
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
} // namespace

ScratchDir::~ScratchDir() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::abort();
    // FTW_DEPTH visits contents before their folder, since remove takes only empty folders;
    // FTW_PHYS removes a symbolic link itself and leaves its target alone.
    nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// New, Read, Exit and Run leave files beside the text and the program (the
// copies of a discarded text, a program's output): every test process works
// in a folder of its own, never in the build tree.
namespace {
class ScratchEnvironment : public ::testing::Environment {
    std::unique_ptr<ScratchDir> dir_;
    void SetUp() override { dir_ = std::make_unique<ScratchDir>(); }
    void TearDown() override { dir_.reset(); }
};
// GoogleTest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const Scratch =
    ::testing::AddGlobalTestEnvironment(new ScratchEnvironment);
} // namespace

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void MakeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool FileExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> DirNames(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    // readdir promises no order; sorting lets tests compare whole lists. A folder that cannot be
    // opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Processes -------------------------------------------------------------------

bool EndsSoon(int pid) {
    for (int i = 0; i < 100; ++i, usleep(10000)) {
        std::string stat = FileBytes("/proc/" + std::to_string(pid) + "/stat");
        std::size_t name_end = stat.rfind(')'); // the name may hold anything
        // For "7 (a) b) Z 1" the last ')' is the one before " Z ". Without any ')', npos + 1 wraps
        // to 0, so compare stays in range and the loop tries again.
        if (stat == "<missing>" || stat.compare(name_end + 1, 3, " Z ") == 0) return true;
    }
    return false;
}

} // namespace ternok::test
