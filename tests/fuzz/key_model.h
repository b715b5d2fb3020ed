// A model of the editor as its keys are meant to work, written from the
// rules of the editing keys, the menu bar and the windows, for the key
// fuzzer to hold the real editor against. It shares no code with the
// editor: only the screen's cell type and the CP866 literal.
//
// It follows the editing keys, pastes, the menu bar, New, the ReadMe, Help
// and Exit windows and the file-name prompt up to Esc. It does not follow a
// prompt confirmed with Enter (a file is read or written), Compile or Run:
// an event that leads there is "not followed".
#pragma once

#include <cstdint>
#include <string>

#include "key_events.h"
#include "shared/screen_image.h"

namespace ternok::fuzz {

constexpr int Rows = 108, Columns = 78, Visible = 18;

enum class Mode { Editing, Menu, ReadMe, Help, Exit, Prompt, Ended };

struct KeyModel {
    uint8_t text[Rows][Columns];
    int x = 0, y = 0, first = 0; // cursor column, visible row, first grid row shown
    int menu = 0;                // the menu item highlighted, kept between visits
    std::string name = "Zero.tnk";
    Mode mode = Mode::Editing;
    std::string typed; // the name in the file-name prompt
    int status = -1;   // the exit status, once ended
};

void StartModel(KeyModel& m);

// False when the event leads where the model does not follow; the model is
// unchanged then.
bool Follows(const KeyModel& m, const KeyEvent& e);
void ApplyKey(KeyModel& m, const KeyEvent& e);

// The screen the model expects. A cell is compared as its character and
// attribute in 16 bits (CellBits), through a mask: all of it; all but the
// foreground where the character shows nothing (a blank); none of it where
// the model does not know the cell (inside a window).
struct ExpectedScreen {
    uint16_t bits[ScreenHeight][ScreenWidth];
    uint16_t mask[ScreenHeight][ScreenWidth];
    bool cursor_visible = false; // the hardware cursor, and where it stands if shown
    int cursor_x = 1, cursor_y = 1;
};
void Expect(const KeyModel& m, ExpectedScreen& out);

inline uint16_t CellBits(const Cell& c) { return static_cast<uint16_t>(c.ch | c.attr << 8); }

} // namespace ternok::fuzz
