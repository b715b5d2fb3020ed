// A text that New, Read or Exit throws away is kept first in a file of its
// own, NAME.save (then NAME.save.1, ...), as the emergency save keeps it,
// unless nothing would be lost: the text is blank, or it is the one that the
// last New, Read or Save left in the grid. Silent: nothing is shown, and a
// copy that cannot be written changes nothing.
#pragma once

namespace ternok {

// The grid as it stands is what its file holds (Read, Save) or what New
// made: discarding it loses nothing.
void RememberSavedText();

// Keeps the grid under ProgramFileName when it is not blank and has changed
// since RememberSavedText; called just before a command discards it.
void KeepUnsavedText();

// Nothing remembered: every text that is not blank counts as changed.
void ResetUnsavedText();

} // namespace ternok
