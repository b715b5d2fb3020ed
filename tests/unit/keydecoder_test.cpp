// The terminal's key bytes as the program's key codes: each case feeds
// chunks of bytes (an empty chunk: no more bytes came in time) and reads
// the codes as getch gives them, an extended key as 0 and its scan code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keydecoder.h"

using namespace ternok;

namespace {

const std::string Timeout; // an empty chunk

std::vector<int> Decode(KeyDecoder& d, const std::vector<std::string>& chunks) {
    std::vector<int> codes;
    for (const std::string& chunk : chunks) {
        if (chunk.empty()) d.timeout();
        d.feed(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
        while (d.has_key()) {
            Key k = d.next_key();
            if (k.extended) codes.push_back(0);
            codes.push_back(k.code);
        }
    }
    return codes;
}

struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<int> codes;
};

void Check(const std::vector<Case>& cases, bool utf8 = true) {
    for (const Case& c : cases) {
        KeyDecoder d(utf8);
        EXPECT_EQ(Decode(d, c.chunks), c.codes) << c.name;
        EXPECT_EQ(d.waiting(), KeyDecoder::Wait::None) << c.name << ": left pending";
    }
}

} // namespace

TEST(KeyDecoder, OrdinaryKeysAndControlCodes) {
    Check({
        {"printable ASCII", {"aZ ~H"}, {'a', 'Z', ' ', '~', 'H'}},
        {"Backspace as 127", {"\x7f"}, {8}},
        {"Backspace as 8 (Ctrl+H)", {"\b"}, {8}},
        {"Tab", {"\t"}, {9}},
        {"Enter", {"\r"}, {13}},
        {"Ctrl+letters", {"\x01\x1a\n"}, {1, 26, 10}},
        {"NUL is not the start of an extended key", {std::string(1, '\0') + "H"}, {0, 0, 'H'}},
        {"pasted text", {"ab\rc\td"}, {'a', 'b', 13, 'c', 9, 'd'}},
    });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
    Check({
        {"arrows, CSI", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {0, 72, 0, 80, 0, 77, 0, 75}},
        {"arrows, SS3", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {0, 72, 0, 80, 0, 77, 0, 75}},
        {"Home", {"\x1b[H\x1bOH\x1b[1~\x1b[7~"}, {0, 71, 0, 71, 0, 71, 0, 71}},
        {"End", {"\x1b[F\x1bOF\x1b[4~\x1b[8~"}, {0, 79, 0, 79, 0, 79, 0, 79}},
        {"Insert, Delete", {"\x1b[2~\x1b[3~"}, {0, 82, 0, 83}},
        {"Page Up, Page Down", {"\x1b[5~\x1b[6~"}, {0, 73, 0, 81}},
        {"keypad in application mode", {"\x1bOM\x1bOp\x1bOk"}, {13, '0', '+'}},
    });
}

TEST(KeyDecoder, FunctionKeys) {
    Check({
        {"F1-F4, SS3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {0, 59, 0, 60, 0, 61, 0, 62}},
        {"F1-F4, CSI", {"\x1b[11~\x1b[14~"}, {0, 59, 0, 62}},
        {"F5-F10", {"\x1b[15~\x1b[17~\x1b[21~"}, {0, 63, 0, 64, 0, 68}},
        {"F11, F12", {"\x1b[23~\x1b[24~"}, {0, 133, 0, 134}},
        {"Linux console F1, F5", {"\x1b[[A\x1b[[E"}, {0, 59, 0, 63}},
    });
}

// Whatever the program does not know is one extended key with scan code 0,
// however long: nothing of it may be typed.
TEST(KeyDecoder, UnknownSequencesAreOneInertKey) {
    Check({
        {"Ctrl+Up", {"\x1b[1;5A"}, {0, 0}},
        {"Shift+Delete", {"\x1b[3;2~"}, {0, 0}},
        {"unknown tilde key", {"\x1b[99~"}, {0, 0}},
        {"private parameters", {"\x1b[?25;1$y"}, {0, 0}},
        {"unknown final", {"\x1b[Z"}, {0, 0}},
        {"focus event", {"\x1b[I"}, {0, 0}},
        {"modified SS3", {"\x1bO5P"}, {0, 0}},
        {"huge parameter", {"\x1b[123456789012~x"}, {0, 0, 'x'}},
        {"DEL inside is ignored", {"\x1b[3\x7f~"}, {0, 83}},
        {"cut short by a control byte", {"\x1b[1;\r"}, {0, 0, 13}},
        {"cut short by another sequence", {"\x1b[1\x1b[A"}, {0, 0, 0, 72}},
        {"cut short by the wait", {"\x1b[1;", Timeout, "5A"}, {0, 0, '5', 'A'}},
    });
}

TEST(KeyDecoder, EscAltAndSplitSequences) {
    Check({
        {"lone Esc after the wait", {"\x1b", Timeout}, {27}},
        {"Esc then a key later", {"\x1b", Timeout, "x"}, {27, 'x'}},
        {"Alt+letter", {"\x1bx"}, {0, 0}},
        {"Alt+Enter, Alt+Backspace", {"\x1b\r\x1b\x7f"}, {0, 0, 0, 0}},
        {"Alt+[ and Alt+O alone", {"\x1b[", Timeout, "\x1bO", Timeout}, {0, 0, 0, 0}},
        {"Alt+O then Enter", {"\x1bO\r"}, {0, 0, 13}},
        {"Esc Esc is two Escs", {"\x1b\x1b", Timeout}, {27, 27}},
        {"Esc then Alt+letter", {"\x1b\x1bx"}, {27, 0, 0}},
        {"Esc then an arrow at once", {"\x1b\x1b[A"}, {27, 0, 72}},
        {"Alt+Cyrillic", {"\x1b\xd0\xb0"}, {0, 0}},
        {"arrow split after Esc", {"\x1b", "[A"}, {0, 72}},
        {"arrow split after [", {"\x1b[", "A"}, {0, 72}},
        {"Delete split in its digits", {"\x1b[", "3", "~"}, {0, 83}},
        {"SS3 split", {"\x1bO", "P"}, {0, 59}},
        {"Linux F-key split", {"\x1b[[", "B"}, {0, 60}},
    });
}

TEST(KeyDecoder, WaitsAccordingToWhatIsPending) {
    struct {
        const char* bytes;
        KeyDecoder::Wait wait;
    } cases[] = {
        {"", KeyDecoder::Wait::None},          {"a", KeyDecoder::Wait::None},
        {"\x1b", KeyDecoder::Wait::Escape},    {"\x1b\x1b", KeyDecoder::Wait::Escape},
        {"\x1b[", KeyDecoder::Wait::Sequence}, {"\x1b[1;5", KeyDecoder::Wait::Sequence},
        {"\x1bO", KeyDecoder::Wait::Sequence}, {"\xd0", KeyDecoder::Wait::Sequence},
    };
    for (auto c : cases) {
        KeyDecoder d;
        std::string bytes = c.bytes;
        d.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(d.waiting(), c.wait) << bytes;
    }
}

TEST(KeyDecoder, Utf8Characters) {
    Check({
        {"а", {"\xd0\xb0"}, {160}},
        {"Я", {"\xd0\xaf"}, {159}},
        {"ё and Ё", {"\xd1\x91\xd0\x81"}, {241, 240}},
        {"№ and a no-break space", {"\xe2\x84\x96\xc2\xa0"}, {252, 255}},
        {"box drawing ═", {"\xe2\x95\x90"}, {205}},
        {"split across feeds", {"\xd0", "\xb0"}, {160}},
        {"a character CP866 lacks (€)", {"\xe2\x82\xac"}, {0, 0}},
        {"a glyph of a control code (◘ is 8)", {"\xe2\x97\x98"}, {0, 0}},
        {"⌂ is 127", {"\xe2\x8c\x82"}, {0, 0}},
        {"emoji", {"\xf0\x9f\x98\x80"}, {0, 0}},
        {"stray continuation byte", {"\xb0x"}, {0, 0, 'x'}},
        {"invalid lead byte", {"\xff"}, {0, 0}},
        {"lead without its continuation", {"\xd0x"}, {0, 0, 'x'}},
        {"lead cut by the wait", {"\xd0", Timeout}, {0, 0}},
        {"overlong form of '/'", {"\xe0\x80\xaf"}, {0, 0}},
        {"surrogate", {"\xed\xa0\x80"}, {0, 0}},
    });
}

TEST(KeyDecoder, HighBytesWithoutUtf8AreInert) {
    Check({{"Latin-1 byte", {"\xe0x"}, {0, 0, 'x'}}, {"Alt+high byte", {"\x1b\xe0"}, {0, 0}}},
          false);
}
