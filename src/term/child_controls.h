// What a VT100 does that libvterm 0.1.4's state layer leaves out, done
// around it: the character sets and concealment saved with the cursor,
// CSI s and CSI u as save and restore, concealed text, the clear that
// switching the column mode brings, and scrolling regions of one row
// ignored. The bytes go on to libvterm unchanged except CSI s and CSI u,
// which it gets as ESC 7 and ESC 8, and those regions, which it gets as CAN.
// What would crash or hang libvterm's parser (a REP that never ends among
// it) is taken out before this, by the output filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ternok {

// The character sets as libvterm holds them: the final byte of the set
// designated into G0 to G3, and which of them is shifted in.
struct CharacterSets {
    char designated[4] = {'B', 'B', 'B', 'B'};
    int shifted = 0;
};

// What the cursor saves beyond what libvterm saves itself.
struct SavedControls {
    CharacterSets sets;
    bool concealed = false;
};

struct ChildControls {
    // Where the scan stands in the byte stream.
    enum class Scan : uint8_t { Text, Escape, Csi, String, Overlong };
    Scan scan = Scan::Text;
    // The escape sequence being read, held back until it is whole so that it
    // can be acted on (or rewritten) in one piece.
    std::string held;
    // A UTF-8 character cut off at the end of the last piece of text.
    std::string cut;
    CharacterSets sets;
    bool concealed = false;    // SGR 8 in force
    bool margins_mode = false; // DECLRMM: CSI s sets margins, it does not save
    SavedControls saved;
};

// libvterm's input.
using TerminalWrite = void (*)(const char* bytes, size_t size);

// Passes the program's bytes to `write`, cut after each sequence acted on,
// and does what libvterm leaves out right after it.
void WriteThroughControls(ChildControls& controls, const char* bytes, size_t size,
                          TerminalWrite write);

} // namespace ternok
