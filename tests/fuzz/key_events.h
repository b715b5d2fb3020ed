// The key streams of the key fuzzer: events as the keyboard gives them,
// and their form in a case file, one event per line:
//   k CODE    an ordinary key, 1-255, as getch returns it
//   x SCAN    an extended key: getch returns 0, then SCAN
// Another kind of event (a paste, say) gets a letter of its own here, a
// case in KeyCodes and in the model, and a weight in the generator.
#pragma once

#include <cstdint>
#include <vector>

#include "fuzz_common.h"

namespace ternok::fuzz {

struct KeyEvent {
    enum class Kind : uint8_t { Key, Extended };
    Kind kind;
    uint8_t code;
};

inline KeyEvent Key(int code) { return {KeyEvent::Kind::Key, static_cast<uint8_t>(code)}; }
inline KeyEvent Extended(int scan) {
    return {KeyEvent::Kind::Extended, static_cast<uint8_t>(scan)};
}

// The codes getch returns for the event, in order; returns how many.
int KeyCodes(const KeyEvent& e, int (&codes)[2]);

Bytes FormatKeys(const std::vector<KeyEvent>& events);
// Lines that are not events are skipped, so a case can be edited by hand.
std::vector<KeyEvent> ParseKeys(const Bytes& text);

} // namespace ternok::fuzz
