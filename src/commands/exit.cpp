// The Exit window: the one end of the program, once the user confirms.
#include "commands/commands.h"
#include "commands/unsaved_text.h"
#include "editor/grid.h"
#include "shared/cp866.h"
#include "shared/key_codes.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/window.h"

namespace ternok {

// Only Enter confirms; any other key, an extended one taken whole, cancels.
void PointQuit() {
    open_window(40, 10, " Выход "_cp);
    center(10, "Вы действительно"_cp);
    center(11, "желаете покинуть прогорамму ?"_cp);
    center(13, "Нажмите Enter - подтверждение"_cp);
    center(14, "        Esc   - отмена       "_cp);
    key = static_cast<int8_t>(KeyWait());
    close_window(40, 10);
    if (key != ascii::Enter) return;
    KeepUnsavedText();
    con::terminate(0);
}

} // namespace ternok
