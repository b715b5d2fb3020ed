// The run loop of a child program: its output, its end and the keyboard are
// watched together, so keys reach it while it prints and a flood of output
// never keeps the environment from seeing Ctrl-C or the end.
#include <chrono>

#include "shared/key_codes.h"
#include "term/child_console.h"
#include "term/output_file.h"
#include "ui/console.h"

namespace ternok {

namespace {

using Clock = std::chrono::steady_clock;

// Presenting is far slower than interpreting; under a flood the screen is
// shown at most this often, and once more at the end.
constexpr auto PresentInterval = std::chrono::milliseconds(25);
// Output interpreted between two looks at the keyboard.
constexpr size_t OutputPerTurn = 64 * 1024;
// After the end: how long to wait for output still on its way, and how much
// to take at most from a process the program left behind.
constexpr int DrainWaitMs = 20;
constexpr size_t DrainLimit = 1024 * 1024;

// Whether the screen holds output not yet shown, and when it was last shown.
// The cleared screen (and Compile's title) is shown at once, also for a
// program that prints nothing.
struct Showing {
    bool dirty = true;
    Clock::time_point shown = Clock::now() - PresentInterval;
};

void PresentIfDue(Showing& screen) {
    if (!screen.dirty || Clock::now() - screen.shown < PresentInterval) return;
    con::present();
    screen.dirty = false;
    screen.shown = Clock::now();
}

// -1 when nothing waits to be shown.
int MsUntilDue(const Showing& screen) {
    if (!screen.dirty) return -1;
    auto left = PresentInterval - (Clock::now() - screen.shown);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    return ms < 0 ? 0 : static_cast<int>(ms) + 1;
}

// Ends the interpretation however the run is left. Meanwhile the terminal
// does not mark pastes: the program gets them as the plain keys a terminal
// without that mode sends.
struct ScreenGuard {
    ScreenGuard() {
        BeginChildScreen();
        con::attached()->separate_pastes(false);
    }
    ~ScreenGuard() {
        con::attached()->separate_pastes(true);
        EndChildScreen();
    }
};

// Reads and interprets what is there, up to `limit` bytes. False once no
// writer is left on the terminal.
bool TakeOutput(ChildProcess& child, Showing& screen, size_t limit) {
    char buf[16 * 1024];
    for (size_t taken = 0; taken < limit;) {
        ssize_t n = ReadChildOutput(child, buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) return true;
        KeepOutput(buf, static_cast<size_t>(n));
        FeedChildScreen(buf, static_cast<size_t>(n));
        screen.dirty = true;
        taken += static_cast<size_t>(n);
    }
    return true;
}

void GiveInput(ChildProcess& child) {
    std::string& input = ChildInput();
    if (input.empty()) return;
    input.erase(0, WriteChildInput(child, input.data(), input.size()));
}

// Ctrl-C reaches the program as its terminal's interrupt. One that ignores
// it, or is stopped, would hold the run for ever: a second Ctrl-C while it
// still runs, or any while it is stopped, kills its process group.
void ForwardKey(ChildProcess& child, bool& interrupted) {
    int code = con::getch();
    if (code == ascii::CtrlC && (interrupted || ChildStopped(child))) return KillChild(child);
    interrupted |= code == ascii::CtrlC;
    if (code == 0)
        SendKeyToChild(con::getch(), true);
    else
        SendKeyToChild(code, false);
}

// How often to look at a terminal that no one has open for the moment: a
// program may open /dev/tty again after closing its standard descriptors,
// and the master cannot be polled meanwhile (it reports a hang-up).
constexpr int ClosedOutputMs = 20;

int TimeoutMs(const ChildProcess& child, const Showing& screen, bool output_open) {
    int ms = MsUntilDue(screen);
    // Input the terminal could not take yet, or no pidfd to wake us at the
    // end: look again soon.
    if (!ChildInput().empty() || child.pidfd < 0) ms = ms < 0 || ms > 10 ? 10 : ms;
    if (!output_open) ms = ms < 0 || ms > ClosedOutputMs ? ClosedOutputMs : ms;
    return ms;
}

// Output that is already there when the program has ended. A process it
// left behind may keep the terminal open, so stop when nothing more comes
// for a moment instead of waiting for the last writer to close.
void Drain(ChildProcess& child, Showing& screen) {
    for (size_t taken = 0; taken < DrainLimit; taken += OutputPerTurn) {
        if (!TakeOutput(child, screen, OutputPerTurn)) return;
        if (!WaitChildOutput(child, DrainWaitMs)) return;
    }
}

} // namespace

ChildEnd RunChildOnConsole(ChildProcess& child) {
    ScreenGuard guard;
    Backend* backend = con::attached();
    Showing screen;
    bool output_open = true;
    bool interrupted = false; // by a Ctrl-C
    while (!ChildEnded(child)) {
        int fds[2], nfds = 0;
        if (output_open) fds[nfds++] = child.master;
        if (child.pidfd >= 0) fds[nfds++] = child.pidfd;
        if (backend->waitkey(fds, nfds, TimeoutMs(child, screen, output_open)))
            ForwardKey(child, interrupted);
        output_open = TakeOutput(child, screen, OutputPerTurn);
        GiveInput(child);
        PresentIfDue(screen);
    }
    ChildEnd end = ReapChild(child);
    Drain(child, screen);
    CloseChildTerminal(child);
    EndChildScreen();
    con::present();
    return end;
}

} // namespace ternok
