// Test harness: a scripted backend that feeds keys and records the screen,
// and helpers to run the program on it and read the screen back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/backend.h"
#include "shared/key_codes.h"
#include "shared/screen_image.h"
#include "ui/menu.h"

namespace ternok::test {

// Thrown when the program asks for a key and the script is used up.
struct ScriptEnd {};
// Thrown when the program ends the process.
struct ProcessEnd {
    int status;
};

// Script entries: key codes 0-255, or one of these markers.
constexpr int PauseForChild = -2; // no key for a running child; the next getch skips it
// No key for a running child until its output has changed the characters
// of the screen (as the child's run first met the marker: Compile's title
// stays). A shell catches Ctrl-C for a moment as it starts: a key meant for
// the program itself waits for its first output.
constexpr int WaitForOutput = -3;
// A paste: PasteBegin, its text as the terminal backend hands it on (CP866
// codes, TAB, CR for line ends), PasteEnd. Build it with Paste().
constexpr int PasteBegin = -4, PasteEnd = -5;

class ScriptedBackend : public Backend {
  public:
    std::vector<int> script;
    size_t next = 0;
    int presents = 0;
    int keys_read = 0;     // keys and pastes handed on
    int invalidations = 0; // times told the terminal shows something else
    // Each call of separate_pastes, in order; the start is on.
    std::vector<bool> paste_switches;
    bool pastes_separate = true;
    // The keys of the script came together: the next one is always waiting.
    bool typeahead = false;
    // The script entry of the WaitForOutput met last, and the screen then.
    size_t output_mark = SIZE_MAX;
    ScreenImage before_output;

    // Called at each present, with the screen as it is shown.
    std::function<void()> on_present;

    void present(const ScreenImage&) override {
        ++presents;
        if (on_present) on_present();
    }
    int readinput(std::string& pasted) override;
    bool input_pending(bool keys_only) override;
    bool waitkey(const int* fds, int nfds, int timeout_ms) override;
    void separate_pastes(bool on) override {
        paste_switches.push_back(on);
        pastes_separate = on;
    }
    [[noreturn]] void terminate(int status) override { throw ProcessEnd{status}; }
    void invalidate() override { ++invalidations; }
};

// Keys for a script.
std::vector<int> Keys(const std::string& text); // each byte is a key
std::vector<int> Up(int n = 1);
std::vector<int> Down(int n = 1);
std::vector<int> Left(int n = 1);
std::vector<int> Right(int n = 1);
std::vector<int> Paste(const std::string& text);
constexpr int Tab = ascii::Tab, Enter = ascii::Enter, Esc = ascii::Escape,
              Backspace = ascii::Backspace;
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b);
std::vector<int> operator+(std::vector<int> a, int b);
// TAB, the highlight taken to the item of `command` from wherever it
// stands, and Enter.
std::vector<int> Choose(Command command);

// A clean program state on a fresh scripted backend.
ScriptedBackend& Fresh(std::vector<int> script = {});

// Starts the program and runs the script to its end; returns the exit
// status if the program ended, -1 if it stopped waiting for a key.
int RunProgram(std::vector<int> script);

// Runs f() with the script as keys; returns the exit status or -1.
template <typename F>
int RunWithKeys(std::vector<int> script, F f) {
    Fresh(std::move(script));
    try {
        f();
    } catch (const ScriptEnd&) {
        return -1;
    } catch (const ProcessEnd& e) {
        return e.status;
    }
    return -1;
}

// The screen row y (1-based) as UTF-8, columns x1..x2.
std::string Row(int y, int x1 = 1, int x2 = 80);
// The characters of the screen as UTF-8, one string per row.
std::vector<std::string> ScreenText();
const Cell& At(int x, int y);
int Fg(int x, int y);
int Bg(int x, int y);
// Grid row r as a string of its 78 bytes, trailing spaces removed.
std::string GridRow(unsigned r);
// Puts text (ASCII) into grid row r from column c.
void SetGrid(unsigned r, unsigned c, const std::string& text);
// Converts CP866 bytes to UTF-8 for messages, and back.
std::string Utf8(const std::string& cp866);
std::string Cp866(const std::string& utf8);
// s without its trailing blanks.
std::string Trim(std::string s);
// s repeated n times.
std::string Rep(const std::string& s, int n);

// ---- Files ----------------------------------------------------------------------

// A fresh directory that is the current directory while the object lives;
// removed with everything in it afterwards.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_, previous_;
};

// The bytes of a file ("<missing>" when it cannot be read), and a file made
// of bytes.
std::string FileBytes(const std::string& path);
void MakeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in a directory, "." and ".." left out, sorted.
std::vector<std::string> DirNames(const std::string& path = ".");

// ---- Processes -------------------------------------------------------------------

// True once process `pid` has ended, within a second; a zombie that no one
// reaps (its parent gone too) counts as ended.
bool EndsSoon(int pid);

} // namespace ternok::test
