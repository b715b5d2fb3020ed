#include "key_events.h"

#include <cstdlib>

namespace ternok::fuzz {

int KeyCodes(const KeyEvent& e, int (&codes)[2]) {
    if (e.kind == KeyEvent::Kind::Extended) {
        codes[0] = 0;
        codes[1] = e.code;
        return 2;
    }
    codes[0] = e.code;
    return 1;
}

Bytes FormatKeys(const std::vector<KeyEvent>& events) {
    Bytes out;
    out.reserve(events.size() * 6);
    for (const KeyEvent& e : events) {
        out += e.kind == KeyEvent::Kind::Extended ? "x " : "k ";
        out += std::to_string(e.code);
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
        if (end - at >= 3 && (text[at] == 'k' || text[at] == 'x') && text[at + 1] == ' ') {
            long code = std::strtol(text.c_str() + at + 2, nullptr, 10);
            if (text[at] == 'x' && code >= 0 && code <= 255) events.push_back(Extended(code));
            if (text[at] == 'k' && code >= 1 && code <= 255) events.push_back(Key(code));
        }
        at = end + 1;
    }
    return events;
}

} // namespace ternok::fuzz
