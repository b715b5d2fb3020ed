// The key streams of the key fuzzer: events as the keyboard gives them,
// and their form in a case file, one event per line:
//   k CODE    an ordinary key, 1-255, as getch returns it
//   x SCAN    an extended key: getch returns 0, then SCAN
//   p HEX     a paste: the bytes the terminal sends between its paste
//             markers, two hex digits each
// Another kind of event gets a letter of its own here, a case in KeyCodes
// and in the model, and a weight in the generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_common.h"

namespace ternok::fuzz {

struct KeyEvent {
    enum class Kind : uint8_t { Key, Extended, Paste };
    Kind kind;
    uint8_t code;
    Bytes text = {}; // a paste's bytes, as the terminal sends them
};

inline KeyEvent Key(int code) { return {KeyEvent::Kind::Key, static_cast<uint8_t>(code)}; }
inline KeyEvent Extended(int scan) {
    return {KeyEvent::Kind::Extended, static_cast<uint8_t>(scan)};
}
// A terminal ends a paste at its end marker, so no paste holds one: any in
// `bytes` is taken out.
KeyEvent Pasted(Bytes bytes);

// The codes getch returns for the event, in order; returns how many (none
// for a paste, which is no key).
int KeyCodes(const KeyEvent& e, int (&codes)[2]);

Bytes FormatKeys(const std::vector<KeyEvent>& events);
// Lines that are not events are skipped, so a case can be edited by hand.
std::vector<KeyEvent> ParseKeys(const Bytes& text);

} // namespace ternok::fuzz
