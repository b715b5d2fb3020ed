// The terminal's key bytes as the program's key codes: each case feeds
// chunks of bytes (an empty chunk: no more bytes came in time) and reads
// the codes as getch gives them, an extended key as 0 and its scan code.
// Pastes and the terminal's reply strings have tables of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/keydecoder.h"

using namespace ternok;

namespace {

const std::string Timeout; // an empty chunk

// An empty chunk calls timeout() and then falls through to feed with a size of zero, so it adds no
// bytes. A case can thus place the end of a wait at any point among its chunks.
void Feed(KeyDecoder& d, const std::string& chunk) {
    if (chunk.empty()) d.timeout();
    d.feed(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
}

// Keys only: a paste here fails the case.
std::vector<int> Decode(KeyDecoder& d, const std::vector<std::string>& chunks) {
    std::vector<int> codes;
    for (const std::string& chunk : chunks) {
        Feed(d, chunk);
        // The queue is emptied after each chunk, before the next chunk or timeout goes in, as a
        // reading loop would do it.
        while (d.has_input()) {
            Input in = d.next_input();
            if (const auto* p = std::get_if<PastedText>(&in)) {
                // ADD_FAILURE lets the test run on, so the continue is needed: std::get<Key> below
                // would throw on an Input that holds a PastedText.
                ADD_FAILURE() << "pasted: " << p->text;
                continue;
            }
            Key k = std::get<Key>(in);
            // The leading 0 tells an extended key from a character with the same number: Up comes
            // out as 0, 72, while a typed H is 72 alone.
            if (k.extended) codes.push_back(0);
            codes.push_back(k.code);
        }
    }
    return codes;
}

// One row of a table: the chunks go in order into one decoder, and codes is the whole flattened
// result, so an extended key takes two entries.
struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<int> codes;
};

void Check(const std::vector<Case>& cases, bool utf8 = true) {
    for (const Case& c : cases) {
        // A new decoder for each case keeps a half-read sequence from leaking into the next one.
        KeyDecoder d(utf8);
        EXPECT_EQ(Decode(d, c.chunks), c.codes) << c.name;
        // Matching codes are not enough: a decoder still holding bytes would swallow or change the
        // next key. A case that stops inside a sequence must therefore end with a Timeout chunk.
        EXPECT_EQ(d.waiting(), KeyDecoder::Wait::None) << c.name << ": left pending";
    }
}

} // namespace

// Both bytes a terminal may send for Backspace, 127 and 8, become 8. The control letters keep
// their place in the alphabet: A is 1, Z is 26, and J, sent as a line feed, is 10. A NUL byte
// becomes the complete pair 0, 0, so the H after it stays a letter and is not read as Up.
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

// Terminals differ in what they send for one key, so several sequences share a scan code: Home is
// 71 whether it comes with the final H after CSI or SS3, or as parameter 1 or 7 before a tilde.
// The application keypad gives plain characters, not extended keys.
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

// The tilde parameters have gaps, so a scan code is not the parameter plus a constant: 15 gives 63
// for F5, but 17 gives 64 for F6. F11 and F12 leave the run as well, with 133 and 134 after F10's
// 68. The Linux console form has a second bracket, and its letter is part of the key.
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
    // What cuts a sequence short is kept: ESC [ 1 ; and then CR give 0, 0 for the broken key and
    // 13 for Enter. After a timeout the rest of the sequence is ordinary typing, so 5A arrives as
    // two characters. DEL neither ends nor spoils a sequence, and a parameter too big for 32 bits
    // must still end at its tilde, leaving the x as a key.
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

// An Esc byte may be the key itself, Alt with another key, or the start of a sequence, and only
// the next byte or the timeout decides. In ESC ESC [ A the second Esc settles the first as 27 and
// goes on to start the arrow, 0, 72. Alt with a two-byte Cyrillic letter takes both bytes and is
// still one inert key.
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

// The kind of wait follows from the state, not from the last byte. An Esc at the end of a DCS
// string is Sequence, not Escape, since it may be the first half of ST, and a half-read end marker
// inside a paste is still Paste. Half of a UTF-8 character also counts as Sequence.
TEST(KeyDecoder, WaitsAccordingToWhatIsPending) {
    struct {
        const char* bytes;
        KeyDecoder::Wait wait;
    } cases[] = {
        {"", KeyDecoder::Wait::None},
        {"a", KeyDecoder::Wait::None},
        {"\x1b", KeyDecoder::Wait::Escape},
        {"\x1b\x1b", KeyDecoder::Wait::Escape},
        {"\x1b[", KeyDecoder::Wait::Sequence},
        {"\x1b[1;5", KeyDecoder::Wait::Sequence},
        {"\x1bO", KeyDecoder::Wait::Sequence},
        {"\xd0", KeyDecoder::Wait::Sequence},
        {"\x1b]11;rgb", KeyDecoder::Wait::Sequence},
        {"\x1bPq\x1b", KeyDecoder::Wait::Sequence},
        {"\x1b[200~ab", KeyDecoder::Wait::Paste},
        {"\x1b[200~a\x1b[20", KeyDecoder::Wait::Paste},
        {"\x1b[200~a\x1b[201~", KeyDecoder::Wait::None},
    };
    for (auto c : cases) {
        KeyDecoder d;
        std::string bytes = c.bytes;
        // No key is taken out before the check, so after "a" the answer must be None although that
        // key has not been read yet.
        d.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(d.waiting(), c.wait) << bytes;
    }
}

// A character that CP866 has becomes its one-byte code, as а becomes 160; any other gives one
// inert key, however many bytes it had. The glyphs ◘ and ⌂ must be inert too: as 8 and 127 they
// would act as control codes. After a lead byte with no continuation, the byte that broke it is
// read afresh, so the x survives.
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

// In UTF-8 the byte 0xe0 would open a three-byte character and draw the x into it. With utf8 false
// it is one inert key by itself and the x is typed.
TEST(KeyDecoder, HighBytesWithoutUtf8AreInert) {
    Check({{"Latin-1 byte", {"\xe0x"}, {0, 0, 'x'}}, {"Alt+high byte", {"\x1b\xe0"}, {0, 0}}},
          false);
}

// ---- Reply strings -------------------------------------------------------------

// OSC, DCS, SOS, PM and APC strings that a terminal sends in reply to a
// query: swallowed whole, up to BEL or ST, however they come split.
TEST(KeyDecoder, ReplyStringsAreSwallowed) {
    // The x after a terminator shows that the string ends exactly there. Unlike a key sequence, a
    // string cut short by the wait leaves no 0, 0 behind. An Esc followed by anything but a
    // backslash drops the string and starts a key, so ESC [ A after it is still Up.
    Check({
        {"OSC colour report, BEL", {"\x1b]11;rgb:ffff/ffff/dddd\x07x"}, {'x'}},
        {"OSC colour report, ST", {"\x1b]11;rgb:0000/0000/0000\x1b\\x"}, {'x'}},
        {"DCS", {"\x1bP1$r0;1m\x1b\\"}, {}},
        {"APC, PM, SOS", {"\x1b_Gi=1;OK\x1b\\\x1b^pm\x07\x1bXsos\x1b\\"}, {}},
        {"with UTF-8 and controls inside", {"\x1b]2;\xd0\xb0\t\r\x7f\x07"}, {}},
        {"split everywhere", {"\x1b", "]", "11;rgb:ff", "ff/0000", "/0000\x1b", "\\", "x"}, {'x'}},
        {"CAN and SUB cancel", {"\x1b]0;t\x18x\x1b]0;t\x1ay"}, {'x', 'y'}},
        {"an Esc that is not ST begins a key", {"\x1b]0;t\x1b[A"}, {0, 72}},
        {"cut short by the wait", {"\x1b]11;rgb:ff", Timeout, "x"}, {'x'}},
    });
}

// ---- Pastes --------------------------------------------------------------------------

namespace {

using namespace std::string_literals;

// Keys and pastes as one string: a printable key as itself, any other key
// as <code> or <0 scan>, pasted text inside [ ] (pieces that follow each
// other joined, as they may come in any number of pieces).
std::string Shown(KeyDecoder& d, const std::vector<std::string>& chunks) {
    std::string out;
    // Kept across chunks, so the pieces of a paste that spans several feeds share one pair of
    // brackets. Two pastes with no key between them would also show as one, which is why the case
    // with two pastes puts a TAB there.
    bool pasting = false;
    for (const std::string& chunk : chunks) {
        Feed(d, chunk);
        while (d.has_input()) {
            Input in = d.next_input();
            if (const auto* p = std::get_if<PastedText>(&in)) {
                EXPECT_FALSE(p->text.empty());
                out += (pasting ? "" : "[") + p->text;
                pasting = true;
                continue;
            }
            if (pasting) out += "]";
            pasting = false;
            Key k = std::get<Key>(in);
            // Tested before the printable range, or Up with its code 72 would be shown as H.
            if (k.extended)
                out += "<0 " + std::to_string(k.code) + ">";
            else if (k.code >= 32 && k.code < 127)
                out += static_cast<char>(k.code);
            else
                out += '<' + std::to_string(k.code) + '>';
        }
    }
    // The closing bracket is added even if the paste has not ended; whether it has is for the
    // waiting() check in CheckPastes to say.
    return pasting ? out + "]" : out;
}

struct PasteCase {
    const char* name;
    std::vector<std::string> chunks;
    std::string shown;
};

void CheckPastes(const std::vector<PasteCase>& cases, bool utf8 = true) {
    for (const PasteCase& c : cases) {
        KeyDecoder d(utf8);
        EXPECT_EQ(Shown(d, c.chunks), c.shown) << c.name;
        EXPECT_EQ(d.waiting(), KeyDecoder::Wait::None) << c.name << ": left pending";
    }
}

// Strings rather than character pointers, so that the cases can join them to literals with +.
const std::string Start = "\x1b[200~", End = "\x1b[201~";

} // namespace

// Line ends come out as CR. A CR LF pair counts once, but a byte between the two parts them even
// though it is dropped itself: a CR 01 LF b gives two CRs. A failed end marker turns into text
// without its Esc, so ESC [20x is shown as [20x, whereas one cut off by the wait is dropped whole.
TEST(KeyDecoder, APasteIsTextApartFromTheKeys) {
    CheckPastes({
        {"text between the markers", {"a" + Start + "bc" + End + "d"}, "a[bc]d"},
        {"line ends: CR, LF, CR LF once, LF CR twice",
         {Start + "a\rb\nc\r\nd\n\re" + End},
         "[a\rb\rc\rd\r\re]"},
        {"a control byte between CR and LF parts them, also an Esc",
         {Start + "a\r\x01\nb\r\x1b\nc" + End},
         "[a\r\rb\r\rc]"},
        {"TAB kept, other control bytes dropped",
         {Start + "a\tb\x01\x7f\x08\x1a"s + '\0' + "c" + End},
         "[a\tbc]"},
        {"keys inside are text: TAB, Enter, Esc, arrows, K and M",
         {Start + "\t\x1b\x1b[A\r\x1b[3~KM" + End},
         "[\t[A\r[3~KM]"},
        {"an end-marker look-alike is text",
         {Start + "a\x1b[20x\x1b[2019~" + End},
         "[a[20x[2019~]"},
        {"Esc before the end marker", {Start + "a\x1b" + End + "b"}, "[a]b"},
        {"Cyrillic as CP866, characters CP866 lacks left out",
         {Start + "\xd0\xb0\xd0\xaf\xe2\x82\xac\xf0\x9f\x98\x80\xe2\x97\x98!" + End},
         "[\xa0\x9f!]"},
        {"broken UTF-8 left out", {Start + "\xd0x\xb0y\xff\xd0" + End}, "[xy]"},
        {"empty paste, paste of nothing typeable", {Start + End + Start + "\x01" + End + "x"}, "x"},
        {"an end marker without a start is nothing", {"a" + End + "b"}, "ab"},
        {"Esc and then a paste", {"\x1b" + Start + "a" + End}, "<27>[a]"},
        {"two pastes with a key between",
         {Start + "a" + End + "\t" + Start + "b" + End},
         "[a]<9>[b]"},
        {"a lost end marker: the wait ends the paste",
         {Start + "ab", Timeout, "\t\x1b[A"},
         "[ab]<9><0 72>"},
        {"the wait in the middle of the end marker", {Start + "ab\x1b[20", Timeout, "x"}, "[ab]x"},
    });
}

// Without UTF-8 the bytes d0 b0 are not joined into а; each high byte is left out and the ASCII
// around them stays.
TEST(KeyDecoder, APasteWithoutUtf8DropsHighBytes) {
    CheckPastes({{"Latin-1 and UTF-8 bytes", {Start + "a\xe0\xd0\xb0z" + End}, "[az]"}}, false);
}

// Markers, a CR LF pair and a UTF-8 character cut at every place, in two and
// in three reads: always the same keys and the same text.
TEST(KeyDecoder, APasteSplitAnywhereDecodesTheSame) {
    // ESC [20c shares its first four bytes with the end marker, so the decoder has to hold them
    // back and then release them as text. The letter б is 0xa1 in CP866.
    const std::string stream = "x" + Start + "a\r\n\xd0\xb1\t\x1b[20c\n" + End + "\x1b[Ay";
    const std::string shown = "x[a\r\xa1\t[20c\r]<0 72>y";
    // Both cuts stay inside the stream, so the first and last chunks are never empty; only the
    // middle one is, when j equals i. The 29 bytes give 406 combinations, 28 of them in two reads.
    for (std::size_t i = 1; i < stream.size(); ++i)
        for (std::size_t j = i; j < stream.size(); ++j) {
            KeyDecoder d;
            std::vector<std::string> chunks = {stream.substr(0, i), stream.substr(i, j - i),
                                               stream.substr(j)};
            if (j == i) chunks.erase(chunks.begin() + 1); // no empty chunk: that is a timeout
            // ASSERT stops at the first bad cut, as one fault would otherwise be reported for
            // hundreds of them.
            ASSERT_EQ(Shown(d, chunks), shown) << "cut at " << i << " and " << j;
        }
}
