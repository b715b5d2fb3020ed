// What the console layer needs from the world: show the screen, read keys
// and pastes, end the process. The terminal backend talks to a real
// terminal; tests use a scripted one.
//
// The vocabulary every layer speaks lives beside it in shared/: the screen
// image (cells of a CP866 code and a DOS attribute), CP866 and its `_cp`
// literal, the colours and key codes by name, the file names. In: the
// screen image the console has drawn. Out: key codes (an extended key as 0
// and a scan code) and pasted text, which the console hands on.
#pragma once

#include <string>

#include "shared/screen_image.h"

namespace ternok {

// What readinput returns for a paste.
constexpr int PastedInput = -1;

class Backend {
  public:
    virtual ~Backend() = default;

    // Makes the real screen show `image` (cells and hardware cursor).
    virtual void present(const ScreenImage& image) = 0;

    // Waits for the next key code, 0-255, or the next piece of a paste. An
    // extended key comes as 0 and then its scan code on the following call.
    // A paste gives PastedInput and its text in `pasted` (CP866 codes, TAB,
    // CR for each line end; see PastedText).
    virtual int readinput(std::string& pasted) = 0;

    // The next key code, as readinput gives it. Pasted text that comes first
    // is dropped: a paste is never taken for keys, so only a caller that asks
    // for pastes (readinput) ever sees one.
    int readkey() {
        std::string dropped;
        int code;
        while ((code = readinput(dropped)) == PastedInput) dropped.clear();
        return code;
    }

    // Whether the next readinput (keys_only: readkey) would return without
    // waiting: keys that came together are taken before the screen is
    // drawn again. Never waits; false where a backend cannot tell.
    virtual bool input_pending(bool keys_only) {
        (void)keys_only;
        return false;
    }

    // Waits up to timeout_ms (-1: without limit) until a key can be read
    // without waiting or one of the nfds descriptors in fds is readable.
    // Returns true when a key is ready; pasted text waiting before it is
    // dropped. Used while a child program runs.
    virtual bool waitkey(const int* fds, int nfds, int timeout_ms) = 0;

    // true (the start): the terminal marks what is pasted, and it comes as
    // pasted text. false: a paste comes as the keys a terminal sends without
    // marking it, for a child program that reads the keyboard.
    virtual void separate_pastes(bool on) = 0;

    // Ends the process with `status` after putting the terminal back.
    [[noreturn]] virtual void terminate(int status) = 0;

    // The real screen may no longer show what was last presented (something
    // was written onto the terminal behind the backend's back): the next
    // present draws every cell.
    virtual void invalidate() {}
};

} // namespace ternok
