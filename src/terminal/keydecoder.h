// Turns the bytes a terminal sends for its keys into the program's key
// codes: an ordinary key as one code, an extended key as 0 and a scan code.
// Text the terminal pastes between its paste markers comes out apart from
// the keys, as pasted text, and the strings a terminal sends in reply to a
// query are swallowed whole.
// Pure: it reads no descriptor and keeps no clock. Whoever feeds it waits
// for more bytes as long as waiting() asks and calls timeout() when none
// came, so a lone Esc is told from the start of a sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <variant>

#include "shared/key_codes.h"

namespace ternok {

struct Key {
    uint8_t code = 0;      // the character, or the scan code of an extended key
    bool extended = false; // read as 0, then code
    bool operator==(const Key&) const = default;
};

// A piece of a paste as CP866 codes: the characters, TAB (9), and one CR
// (13) for each line end, whether it came as CR, LF or CR LF. Control bytes
// and characters the code page lacks are left out. Never empty.
struct PastedText {
    std::string text;
    bool operator==(const PastedText&) const = default;
};

// What the decoder hands on, in the order it came.
using Input = std::variant<Key, PastedText>;

class KeyDecoder {
  public:
    // utf8: the terminal sends UTF-8; otherwise every byte above 127 is an
    // unknown key.
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    void feed(uint8_t byte);
    void feed(const uint8_t* bytes, std::size_t n);
    // No further byte came within the wait that waiting() asked for.
    void timeout();

    // How long to wait for the rest of what has been fed.
    enum class Wait {
        None,     // nothing pending
        Escape,   // a lone Esc so far: Esc itself, Alt or a sequence
        Sequence, // inside a sequence, a reply string or a UTF-8 character
        Paste,    // inside a paste: a timeout ends it (its end marker was lost)
    };
    Wait waiting() const;

    bool has_input() const { return !input_.empty(); }
    std::size_t input_count() const { return input_.size(); }
    const Input& peek() const { return input_.front(); }
    Input next_input();
    void clear_input() { input_.clear(); }

  private:
    enum class State { Ground, Escape, Csi, Ss3, LinuxFkey, Utf8, String, StringEsc, Paste };

    void ground(uint8_t byte);
    void escape(uint8_t byte);
    void csi(uint8_t byte);
    void ss3(uint8_t byte);
    void linux_fkey(uint8_t byte);
    void utf8(uint8_t byte);
    void start_utf8(uint8_t lead);
    void reply_string(uint8_t byte);
    void reply_string_esc(uint8_t byte);
    void finish_csi(uint8_t final_byte);
    void finish_utf8();
    int utf8_code() const;

    void start_paste();
    void paste(uint8_t byte);
    void paste_byte(uint8_t byte);
    void end_paste();
    void emit_pasted(uint8_t code);

    void emit(uint8_t code) { input_.push_back(Key{code, false}); }
    void emit_extended(uint8_t scan) { input_.push_back(Key{scan, true}); }
    // Ends whatever was pending as one key nothing acts on.
    void abandon();
    void start(State s);

    bool utf8_;
    State state_ = State::Ground;
    bool alt_ = false; // the character being read came right after an Esc: Alt with it
    // A sequence's parameter; anything beyond a single plain number makes
    // the key unknown.
    int param_ = 0;
    bool has_param_ = false;
    bool odd_ = false;     // intermediates, several parameters or private markers
    char32_t unicode_ = 0; // the UTF-8 character being read, of a key or in a paste
    int utf8_left_ = 0;
    int utf8_length_ = 0;
    std::size_t paste_end_matched_ = 0; // bytes of the paste's end marker seen so far
    bool paste_after_cr_ = false;       // the last pasted byte was a CR: an LF now is its pair
    std::deque<Input> input_;
};

} // namespace ternok
