/*
 * Converts key events to the text lines of a case file and back, and to the codes a key read would
 * return. Paste bytes are written as hex, so a line end inside a paste cannot break its line.
 * ParseKeys rebuilds pastes through Pasted, so an end marker written into a case by hand is
 * removed as well.
 */
#include "key_events.h"

#include <cstdlib>

namespace ternok::fuzz {

namespace {

constexpr char PasteEndMarker[] = "\x1b[201~";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AddHex(Bytes& out, const Bytes& bytes) {
    for (char c : bytes) {
        // Without the cast a byte of 128 or above could be negative and index before the digits;
        // 0xd0 gives "d0".
        out += "0123456789abcdef"[static_cast<uint8_t>(c) >> 4];
        out += "0123456789abcdef"[static_cast<uint8_t>(c) & 15];
    }
}

// The bytes of the hex digits in text[from, end); a stray character ends them.
Bytes FromHex(const Bytes& text, std::size_t from, std::size_t end) {
    Bytes bytes;
    // Digits are taken in pairs, so an odd last one is dropped: "4a7" gives the single byte 0x4a.
    for (std::size_t i = from; i + 1 < end; i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) break;
        bytes += static_cast<char>(hi << 4 | lo);
    }
    return bytes;
}

} // namespace

KeyEvent Pasted(Bytes bytes) {
    // Taking one out may join the bytes around it into another.
    for (std::size_t at; (at = bytes.find(PasteEndMarker)) != Bytes::npos;)
        bytes.erase(at, sizeof PasteEndMarker - 1);
    return {KeyEvent::Kind::Paste, 0, std::move(bytes)};
}

// Scan code 75 gives 0, 75 and returns 2, while the key 75 gives just 75 and returns 1. Entries
// past the returned count are left unset.
int KeyCodes(const KeyEvent& e, int (&codes)[2]) {
    switch (e.kind) {
    case KeyEvent::Kind::Extended:
        codes[0] = 0;
        codes[1] = e.code;
        return 2;
    case KeyEvent::Kind::Paste: return 0;
    case KeyEvent::Kind::Key: break;
    }
    codes[0] = e.code;
    return 1;
}

Bytes FormatKeys(const std::vector<KeyEvent>& events) {
    Bytes out;
    // Six characters hold the longest key line, such as "k 127" with its line end; pastes make the
    // string grow.
    out.reserve(events.size() * 6);
    for (const KeyEvent& e : events) {
        switch (e.kind) {
        case KeyEvent::Kind::Paste:
            out += "p ";
            AddHex(out, e.text);
            break;
        case KeyEvent::Kind::Extended: out += "x " + std::to_string(e.code); break;
        case KeyEvent::Kind::Key: out += "k " + std::to_string(e.code); break;
        }
        out += '\n';
    }
    return out;
}

std::vector<KeyEvent> ParseKeys(const Bytes& text) {
    std::vector<KeyEvent> events;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == Bytes::npos) end = text.size();
        char kind = text[at];
        if (end - at >= 2 && kind == 'p' && text[at + 1] == ' ') {
            events.push_back(Pasted(FromHex(text, at + 2, end)));
        } else if (end - at >= 3 && (kind == 'k' || kind == 'x') && text[at + 1] == ' ') {
            long code = std::strtol(text.c_str() + at + 2, nullptr, 10);
            // The range is tested before the code is narrowed to a byte, or 300 would turn into
            // 44. A plain key of 0 is refused because 0 announces an extended key.
            if (kind == 'x' && code >= 0 && code <= 255) events.push_back(Extended(code));
            if (kind == 'k' && code >= 1 && code <= 255) events.push_back(Key(code));
        }
        at = end + 1;
    }
    return events;
}

} // namespace ternok::fuzz
