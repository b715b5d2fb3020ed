// The commands on the program text as a whole: New, Read and Save.
#include <cstring>

#include "commands/commands.h"
#include "commands/prompt.h"
#include "commands/safe_save.h"
#include "editor/text_reader.h"
#include "commands/unsaved_text.h"
#include "editor/grid.h"
#include "editor/screen.h"
#include "editor/text_file.h"
#include "report/errors.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "system/file_ops.h"
#include "ui/console.h"

namespace ternok {

namespace {

void AdoptWorkFileName() { std::memcpy(ProgramFileName, WorkFileName, sizeof ProgramFileName); }

void CursorHome() {
    XPos = 0;
    YPos = 0;
    NumberFirstLine = 0;
}

} // namespace

// ---- New ----------------------------------------------------------------------

void PointNew() {
    KeepUnsavedText();
    FillGridWithSpaces();
    RememberSavedText();
    CursorHome();
    std::strcpy(ProgramFileName, "Zero.tnk");
    showscreen();
}

// ---- Read ----------------------------------------------------------------------

// The file goes into a scratch grid first, so a read error leaves the text,
// the cursor and the name as they were. A text too long for the grid keeps
// its first 108 rows and the file's name: both are taken before its error
// screen waits for a key, so the copy the emergency save keeps there has
// the new rows under their own name.
void PointRead() {
    if (!inputfilename(" Чтение "_cp)) return;
    int fd = OpenTextFile(WorkFileName);
    if (fd < 0) return ErrorManager(201);
    static uint8_t scratch[MAX * MaxX];
    TextLoader loader;
    StartLoading(loader, scratch);
    bool read = ReadTextFile(fd, loader);
    Files.close(fd);
    if (!read) return ErrorManager(201);
    KeepUnsavedText();
    std::memcpy(ProgramText, scratch, sizeof scratch);
    RememberSavedText();
    CursorHome();
    AdoptWorkFileName();
    if (loader.overflow) ErrorManager(202);
    showscreen();
}

// ---- Save ----------------------------------------------------------------------

void PointSave() {
    if (!inputfilename(" Запись "_cp)) return;
    uint8_t bytes[MaxTextFileSize];
    std::size_t n = FormatProgramText(ProgramText, bytes);
    // The editor's own terminal (/dev/tty, /dev/stdout) shows the records
    // now, wherever they landed.
    bool device = IsCharacterDevice(WorkFileName);
    bool saved = WriteFileSafely(WorkFileName, bytes, n);
    if (device) con::repaint_all();
    if (!saved) return ErrorManager(203);
    // Only a file keeps the text: one written to a device or a FIFO is gone.
    if (IsRegularFile(WorkFileName)) RememberSavedText();
    AdoptWorkFileName();
    showscreen();
}

} // namespace ternok
