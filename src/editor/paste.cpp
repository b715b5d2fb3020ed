// A paste is a run of typing without the screen work: the grid changes
// character by character under the typing rules, and the text area is drawn
// once at the end, so a long paste costs little more than the grid edits.
#include "editor/paste.h"

#include "editor/edits.h"
#include "editor/screen.h"

namespace ternok {

void PasteText(const std::string& text) {
    for (unsigned char ch : text) {
        if (ch == '\r') {
            SplitAtCursor(0);
            continue;
        }
        if (ch == '\t') ch = ' ';
        if (ch >= 32 && ch <= 127) InsertAtCursor(ch);
    }
    showprogramtext();
}

} // namespace ternok
