// Pasted text in the editor: it lands in the grid as it was copied, and the
// text area is drawn once for the whole piece.
#pragma once

#include <string>

namespace ternok {

// Puts `text` (CP866 codes, TAB, CR for each line end) into the grid at the
// cursor. A character goes in as typed (codes 32 to 127 only, refused on a
// full row), TAB as one blank; a CR splits the row as Enter does but without
// the indentation, so the next line starts in column 0; other codes are
// dropped. What does not fit is lost, as in typing. Leaves cyan on black.
void PasteText(const std::string& text);

} // namespace ternok
