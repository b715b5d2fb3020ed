// What the console layer needs from the world: show the screen, read keys,
// end the process. The terminal backend talks to a real terminal; tests use
// a scripted one.
#pragma once

#include "platform/screen_image.h"

namespace ternok {

class Backend {
  public:
    virtual ~Backend() = default;

    // Makes the real screen show `image` (cells and hardware cursor).
    virtual void present(const ScreenImage& image) = 0;

    // Waits for the next key code, 0-255. An extended key comes as 0 and
    // then its scan code on the following call.
    virtual int readkey() = 0;

    // Waits up to timeout_ms (-1: without limit) until a key can be read
    // without waiting or one of the nfds descriptors in fds is readable.
    // Returns true when a key is ready. Used while a child program runs.
    virtual bool waitkey(const int* fds, int nfds, int timeout_ms) = 0;

    // Ends the process with `status` after putting the terminal back.
    [[noreturn]] virtual void terminate(int status) = 0;

    // The real screen may no longer show what was last presented (something
    // was written onto the terminal behind the backend's back): the next
    // present draws every cell.
    virtual void invalidate() {}
};

} // namespace ternok
