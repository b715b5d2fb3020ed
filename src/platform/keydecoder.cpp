#include "platform/keydecoder.h"

#include "platform/cp866.h"

namespace ternok {

namespace {

constexpr uint8_t Esc = 27;

bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7e; }
bool IsParameter(uint8_t b) { return b >= 0x30 && b <= 0x3f; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2f; }

// "CSI n ~" keys, by n.
uint8_t TildeKey(int n) {
    switch (n) {
    case 1:
    case 7:
        return scan::Home;
    case 2:
        return scan::Insert;
    case 3:
        return scan::Delete;
    case 4:
    case 8:
        return scan::End;
    case 5:
        return scan::PageUp;
    case 6:
        return scan::PageDown;
    case 23:
        return scan::F11;
    case 24:
        return scan::F12;
    }
    if (n >= 11 && n <= 15) return static_cast<uint8_t>(scan::F1 + n - 11);     // F1-F5
    if (n >= 17 && n <= 21) return static_cast<uint8_t>(scan::F1 + 5 + n - 17); // F6-F10
    return scan::None;
}

// Keys that end in a letter, in both the CSI and the SS3 form.
uint8_t LetterKey(uint8_t final_byte) {
    switch (final_byte) {
    case 'A':
        return scan::Up;
    case 'B':
        return scan::Down;
    case 'C':
        return scan::Right;
    case 'D':
        return scan::Left;
    case 'H':
        return scan::Home;
    case 'F':
        return scan::End;
    }
    return scan::None;
}

// The keypad in application mode sends SS3 and a letter for its
// characters; they are typed as the characters themselves. 0: not one.
uint8_t KeypadChar(uint8_t final_byte) {
    if (final_byte == 'M') return 13;
    if (final_byte == 'X') return '=';
    if (final_byte >= 'j' && final_byte <= 'y') return "*+,-./0123456789"[final_byte - 'j'];
    return 0;
}

} // namespace

// ---- Feeding ---------------------------------------------------------------

void KeyDecoder::feed(const uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) feed(bytes[i]);
}

void KeyDecoder::feed(uint8_t byte) {
    switch (state_) {
    case State::Ground:
        return ground(byte);
    case State::Escape:
        return escape(byte);
    case State::Csi:
        return csi(byte);
    case State::Ss3:
        return ss3(byte);
    case State::LinuxFkey:
        return linux_fkey(byte);
    case State::Utf8:
        return utf8(byte);
    }
}

void KeyDecoder::timeout() {
    if (state_ == State::Ground) return;
    if (state_ == State::Escape) {
        start(State::Ground);
        return emit(Esc);
    }
    abandon();
}

KeyDecoder::Wait KeyDecoder::waiting() const {
    if (state_ == State::Ground) return Wait::None;
    return state_ == State::Escape ? Wait::Escape : Wait::Sequence;
}

Key KeyDecoder::next_key() {
    Key k = keys_.front();
    keys_.pop_front();
    return k;
}

void KeyDecoder::start(State s) {
    state_ = s;
    if (s == State::Ground) alt_ = false;
    param_ = 0;
    has_param_ = false;
    odd_ = false;
}

void KeyDecoder::abandon() {
    start(State::Ground);
    emit_extended(scan::None);
}

// ---- States ----------------------------------------------------------------

void KeyDecoder::ground(uint8_t byte) {
    if (byte == Esc) return start(State::Escape);
    // A 0 would read as the first half of an extended key.
    if (byte == 0) return emit_extended(scan::None);
    if (byte == 127) return emit(8); // Backspace, whichever code the terminal uses
    if (byte < 0x80) return emit(byte);
    if (!utf8_) return emit_extended(scan::None);
    start_utf8(byte);
}

// After an Esc: a sequence, or Alt with the next key. Alt and whatever it
// comes with is one key that nothing acts on, however many bytes it takes.
void KeyDecoder::escape(uint8_t byte) {
    if (byte == '[') return start(State::Csi);
    if (byte == 'O') return start(State::Ss3);
    // Esc and a second one so soon is taken as two: Esc itself, then
    // whatever the second begins. Keys sent together by a script stay
    // apart that way; Alt+Esc reads as Esc twice.
    if (byte == Esc) {
        emit(Esc);
        return start(State::Escape);
    }
    if (byte >= 0x80 && utf8_) {
        alt_ = true;
        return start_utf8(byte);
    }
    abandon();
}

void KeyDecoder::csi(uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        if (param_ < 10000) param_ = param_ * 10 + (byte - '0');
        has_param_ = true;
    } else if (IsParameter(byte) || IsIntermediate(byte)) {
        odd_ = true; // more parameters (modifiers), private markers, intermediates
    } else if (IsFinal(byte)) {
        finish_csi(byte);
    } else if (byte != 127) { // DEL inside a sequence is ignored
        abandon();
        feed(byte);
    }
}

void KeyDecoder::finish_csi(uint8_t final_byte) {
    // The Linux console sends F1-F5 as "CSI [" and one letter more.
    if (final_byte == '[' && !has_param_ && !odd_) return start(State::LinuxFkey);
    uint8_t code = scan::None;
    if (!odd_)
        code = !has_param_         ? LetterKey(final_byte)
               : final_byte == '~' ? TildeKey(param_)
                                   : scan::None;
    start(State::Ground);
    emit_extended(code);
}

void KeyDecoder::ss3(uint8_t byte) {
    if (IsParameter(byte)) {
        odd_ = true; // modifiers
    } else if (IsFinal(byte)) {
        bool plain = !odd_;
        start(State::Ground);
        if (uint8_t ch = KeypadChar(byte); plain && ch) return emit(ch);
        uint8_t code = plain ? LetterKey(byte) : scan::None;
        if (plain && byte >= 'P' && byte <= 'S') code = static_cast<uint8_t>(scan::F1 + byte - 'P');
        emit_extended(code);
    } else if (byte != 127) {
        abandon();
        feed(byte);
    }
}

void KeyDecoder::linux_fkey(uint8_t byte) {
    if (!IsFinal(byte)) {
        abandon();
        return feed(byte);
    }
    bool fkey = byte >= 'A' && byte <= 'E';
    start(State::Ground);
    emit_extended(fkey ? static_cast<uint8_t>(scan::F1 + byte - 'A') : scan::None);
}

// ---- UTF-8 -----------------------------------------------------------------

void KeyDecoder::start_utf8(uint8_t lead) {
    int length = lead >= 0xc2 && lead <= 0xdf   ? 2
                 : lead >= 0xe0 && lead <= 0xef ? 3
                 : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                : 0;
    if (length == 0) return abandon(); // a stray continuation byte or an invalid lead
    start(State::Utf8);                // keeps alt_
    utf8_length_ = length;
    utf8_left_ = length - 1;
    unicode_ = lead & (0x7f >> length);
}

void KeyDecoder::utf8(uint8_t byte) {
    if ((byte & 0xc0) != 0x80) {
        abandon();
        return feed(byte);
    }
    unicode_ = (unicode_ << 6) | (byte & 0x3f);
    if (--utf8_left_ == 0) finish_utf8();
}

// A character comes as its CP866 code. One the code page lacks, and one
// whose code is below 128 (the glyphs of the control codes, such as ◘ for
// 8), is a key nothing acts on: it must not pass for Backspace or Enter.
void KeyDecoder::finish_utf8() {
    static constexpr char32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t u = unicode_;
    bool valid = u >= Least[utf8_length_] && u <= 0x10ffff && (u < 0xd800 || u > 0xdfff);
    int code = valid && !alt_ ? UnicodeToCp866(u) : -1;
    start(State::Ground);
    if (code >= 128) return emit(static_cast<uint8_t>(code));
    emit_extended(scan::None);
}

} // namespace ternok
