#include "terminal/keydecoder.h"

#include "shared/cp866.h"

namespace ternok {

namespace {

constexpr uint8_t Esc = ascii::Escape; // the byte that starts a sequence, and the key

bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7e; }
bool IsParameter(uint8_t b) { return b >= 0x30 && b <= 0x3f; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2f; }

// The bytes of a UTF-8 character that starts with `lead`; 0 for a byte that
// cannot start one.
int Utf8Length(uint8_t lead) {
    return lead >= 0xc2 && lead <= 0xdf   ? 2
           : lead >= 0xe0 && lead <= 0xef ? 3
           : lead >= 0xf0 && lead <= 0xf4 ? 4
                                          : 0;
}

// What ends a paste that the terminal marks: "CSI 201 ~".
constexpr char PasteEnd[] = "\x1b[201~";
constexpr std::size_t PasteEndLength = sizeof PasteEnd - 1;
constexpr int PasteStartParam = 200, PasteEndParam = 201;

// "CSI n ~" keys, by n.
uint8_t TildeKey(int n) {
    switch (n) {
    case 1:
    case 7: return scan::Home;
    case 2: return scan::Insert;
    case 3: return scan::Delete;
    case 4:
    case 8: return scan::End;
    case 5: return scan::PageUp;
    case 6: return scan::PageDown;
    case 23: return scan::F11;
    case 24: return scan::F12;
    }
    if (n >= 11 && n <= 15) return static_cast<uint8_t>(scan::F1 + n - 11);     // F1-F5
    if (n >= 17 && n <= 21) return static_cast<uint8_t>(scan::F1 + 5 + n - 17); // F6-F10
    return scan::None;
}

// Keys that end in a letter, in both the CSI and the SS3 form.
uint8_t LetterKey(uint8_t final_byte) {
    switch (final_byte) {
    case 'A': return scan::Up;
    case 'B': return scan::Down;
    case 'C': return scan::Right;
    case 'D': return scan::Left;
    case 'H': return scan::Home;
    case 'F': return scan::End;
    }
    return scan::None;
}

// The keypad in application mode sends SS3 and a letter for its
// characters; they are typed as the characters themselves. 0: not one.
uint8_t KeypadChar(uint8_t final_byte) {
    if (final_byte == 'M') return ascii::Enter;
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
    case State::Ground: return ground(byte);
    case State::Escape: return escape(byte);
    case State::Csi: return csi(byte);
    case State::Ss3: return ss3(byte);
    case State::LinuxFkey: return linux_fkey(byte);
    case State::Utf8: return utf8(byte);
    case State::String: return reply_string(byte);
    case State::StringEsc: return reply_string_esc(byte);
    case State::Paste: return paste(byte);
    }
}

void KeyDecoder::timeout() {
    switch (state_) {
    case State::Ground: return;
    case State::Escape: start(State::Ground); return emit(Esc);
    case State::String:
    case State::StringEsc: return start(State::Ground); // a reply cut short: still nothing to type
    case State::Paste: return end_paste();
    default: return abandon();
    }
}

KeyDecoder::Wait KeyDecoder::waiting() const {
    switch (state_) {
    case State::Ground: return Wait::None;
    case State::Escape: return Wait::Escape;
    case State::Paste: return Wait::Paste;
    default: return Wait::Sequence;
    }
}

Input KeyDecoder::next_input() {
    Input in = std::move(input_.front());
    input_.pop_front();
    return in;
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
    if (byte == 127) return emit(ascii::Backspace); // whichever code the terminal uses
    if (byte < 0x80) return emit(byte);
    if (!utf8_) return emit_extended(scan::None);
    start_utf8(byte);
}

// After an Esc: a sequence, or Alt with the next key. Alt and whatever it
// comes with is one key that nothing acts on, however many bytes it takes.
void KeyDecoder::escape(uint8_t byte) {
    if (byte == '[') return start(State::Csi);
    if (byte == 'O') return start(State::Ss3);
    // OSC, DCS, SOS, PM and APC: a string the terminal sends in reply.
    if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_')
        return start(State::String);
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
    if (final_byte == '~' && has_param_ && !odd_) {
        if (param_ == PasteStartParam) return start_paste();
        if (param_ == PasteEndParam) return start(State::Ground); // an end without a start
    }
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

// ---- Reply strings -----------------------------------------------------------

// A string ends with BEL or with ST (Esc \\); CAN and SUB cancel it. Nothing
// of it is a key.
void KeyDecoder::reply_string(uint8_t byte) {
    if (byte == 7 || byte == 0x18 || byte == 0x1a) return start(State::Ground);
    if (byte == Esc) start(State::StringEsc);
}

// An Esc that does not make ST ends the string and begins what follows.
void KeyDecoder::reply_string_esc(uint8_t byte) {
    if (byte == '\\') return start(State::Ground);
    start(State::Escape);
    feed(byte);
}

// ---- UTF-8 -----------------------------------------------------------------

void KeyDecoder::start_utf8(uint8_t lead) {
    int length = Utf8Length(lead);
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
    int code = alt_ ? -1 : utf8_code();
    start(State::Ground);
    if (code >= 128) return emit(static_cast<uint8_t>(code));
    emit_extended(scan::None);
}

// The CP866 code of the character just read, or -1 for an overlong form, a
// surrogate or a character the code page lacks.
int KeyDecoder::utf8_code() const {
    static constexpr char32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t u = unicode_;
    bool valid = u >= Least[utf8_length_] && u <= 0x10ffff && (u < 0xd800 || u > 0xdfff);
    return valid ? UnicodeToCp866(u) : -1;
}

// ---- Pastes --------------------------------------------------------------------

// Between "CSI 200 ~" and "CSI 201 ~" every byte is text, never a key: the
// only sequence looked for is the end marker, also when it comes split.
void KeyDecoder::start_paste() {
    start(State::Paste);
    paste_end_matched_ = 0;
    paste_after_cr_ = false;
    utf8_left_ = 0;
}

void KeyDecoder::paste(uint8_t byte) {
    if (byte == static_cast<uint8_t>(PasteEnd[paste_end_matched_])) {
        if (++paste_end_matched_ == PasteEndLength) end_paste();
        return;
    }
    if (paste_end_matched_ > 0) {
        // Not the end after all: what looked like it is text, its Esc a
        // control byte like any other (one between a CR and an LF parts them).
        std::size_t matched = paste_end_matched_;
        paste_end_matched_ = 0;
        for (std::size_t i = 0; i < matched; ++i) paste_byte(static_cast<uint8_t>(PasteEnd[i]));
        return paste(byte); // it may begin the end marker itself
    }
    paste_byte(byte);
}

void KeyDecoder::paste_byte(uint8_t byte) {
    if (utf8_left_ > 0) {
        if ((byte & 0xc0) == 0x80) {
            unicode_ = (unicode_ << 6) | (byte & 0x3f);
            if (--utf8_left_ == 0 && utf8_code() >= 128)
                emit_pasted(static_cast<uint8_t>(utf8_code()));
            return;
        }
        utf8_left_ = 0; // a character cut short is left out
    }
    bool after_cr = paste_after_cr_;
    paste_after_cr_ = byte == '\r';
    if (byte == '\r' || (byte == '\n' && !after_cr)) return emit_pasted('\r');
    if (byte == '\t' || (byte >= ' ' && byte < 127)) return emit_pasted(byte);
    if (byte < 0x80 || !utf8_) return; // control bytes, and high bytes of no known set
    utf8_length_ = Utf8Length(byte);
    utf8_left_ = utf8_length_ > 0 ? utf8_length_ - 1 : 0;
    unicode_ = byte & (0x7f >> utf8_length_);
}

void KeyDecoder::end_paste() {
    utf8_left_ = 0;
    paste_end_matched_ = 0;
    start(State::Ground);
}

// Pasted characters join the piece at the end of the queue, so a paste
// comes out in as few pieces as it was fed in.
void KeyDecoder::emit_pasted(uint8_t code) {
    if (input_.empty() || !std::holds_alternative<PastedText>(input_.back()))
        input_.push_back(PastedText{});
    std::get<PastedText>(input_.back()).text += static_cast<char>(code);
}

} // namespace ternok
