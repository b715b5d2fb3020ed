#include "commands/unsaved_text.h"

#include <cstring>

#include "commands/emergency_save.h"
#include "editor/grid.h"
#include "shared/file_names.h"

namespace ternok {

namespace {

// The grid as RememberSavedText last saw it. Comparing the whole grid once,
// when it is about to go, costs less than a flag every edit would have to
// keep right, and a text typed back to what was saved counts as unchanged.
uint8_t Saved[MAX * MaxX];
bool Remembered = false;

} // namespace

void RememberSavedText() {
    std::memcpy(Saved, ProgramText, sizeof Saved);
    Remembered = true;
}

void KeepUnsavedText() {
    if (Remembered && std::memcmp(Saved, ProgramText, sizeof Saved) == 0) return;
    KeepCopy(ProgramText, ProgramFileName); // blank: nothing is written
}

void ResetUnsavedText() { Remembered = false; }

} // namespace ternok
