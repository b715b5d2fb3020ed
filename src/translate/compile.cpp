// Compile: the grid goes to "ProgText.tmp", the three translator tools run
// one after another on the shared screen, and the first failure is
// reported in compile mode, below whatever the tools printed.
#include "translate/compile.h"

#include <cstring>

#include "editor/grid.h"
#include "editor/screen.h"
#include "editor/text_file.h"
#include "platform/cp866.h"
#include "platform/replace_file.h"
#include "term/spawn.h"
#include "translate/closing.h"
#include "translate/errors.h"
#include "ui/console.h"
#include "ui/draw.h"
#include "ui/filenames.h"

namespace ternok {

namespace {

// ---- Temporary files ---------------------------------------------------------

// Each file is put in place whole (ReplaceFile), never written through
// what stands under its name: a symbolic link is replaced, its target left
// alone, and so is a FIFO, which opened for writing would hold the editor
// until someone read it. A directory there is a failure.

// The grid in the program text file format.
bool WriteProgramText() {
    static uint8_t bytes[MaxTextFileSize];
    std::size_t n = FormatProgramText(ProgramText, bytes);
    return ReplaceFile("ProgText.tmp", bytes, n);
}

bool WriteExecutableName(const char* strtmp) {
    auto bytes = reinterpret_cast<const uint8_t*>(strtmp);
    return ReplaceFile("FileName.tmp", bytes, std::strlen(strtmp));
}

// The program file name up to the first '.' of its last component, then
// ".com": a dot in a folder's name ("../x.tnk", "ivan.petrov/x.tnk") would
// otherwise hide the executable or put it in another folder.
void MakeExecutableName(char* strtmp) {
    constexpr size_t Longest = FileNameSize - 5; // room for ".com" and the NUL
    const char* slash = std::strrchr(ProgramFileName, '/');
    size_t component = slash == nullptr ? 0 : static_cast<size_t>(slash - ProgramFileName) + 1;
    size_t n = 0;
    while (n < Longest && ProgramFileName[n] != '\0' &&
           (n < component || ProgramFileName[n] != '.')) {
        strtmp[n] = ProgramFileName[n];
        ++n;
    }
    std::strcpy(strtmp + n, ".com");
}

// ---- Tools ----------------------------------------------------------------------

// A tool delivers the codes 256-258 as its exit statuses 1-3, the only ones
// below 145 that it gives.
int16_t ToolStatus(int16_t status) {
    return status >= 1 && status <= 3 ? static_cast<int16_t>(status + 255) : status;
}

// The file a failure report names: the tool itself when it cannot be
// started, its input for 201, its output for 203; otherwise unchanged.
// Every name fits; strcpy leaves errno, which the report of -1 shows, alone.
void NameFailedFile(int16_t error, const char* tool, const char* input, const char* output) {
    const char* name = error == -1 ? tool : error == 201 ? input : error == 203 ? output : nullptr;
    if (name != nullptr) std::strcpy(WorkFileName, name);
}

} // namespace

// ---- The command ----------------------------------------------------------------

void PointCompile() {
    con::textbackground(0);
    con::textcolor(9);
    con::clrscr();
    CoMo = 1;
    con::textcolor(4);
    center(2, "Компиляция"_cp);
    if (!WriteProgramText()) return ErrorManager(459);

    int16_t error = ToolStatus(spawnl(P_WAIT, "preproc.exe", "  ", nullptr));
    if (error != 0) {
        NameFailedFile(error, "preproc.exe", "ProgText.tmp", "Phase01.tmp");
        return ErrorManager(error);
    }
    error = ToolStatus(spawnl(P_WAIT, "scaner.exe", "  ", nullptr));
    if (error != 0) {
        NameFailedFile(error, "scaner.exe", "Phase01.tmp", "Phase02.tmp");
        return ErrorManager(error);
    }

    char strtmp[FileNameSize];
    MakeExecutableName(strtmp);
    std::strcpy(ComFileName, strtmp);
    if (!WriteExecutableName(strtmp)) return ErrorManager(459);
    error = ToolStatus(spawnl(P_WAIT, "compiler.exe", strtmp, "  ", nullptr));
    if (error != 0) {
        NameFailedFile(error, "compiler.exe", "Phase02.tmp", strtmp);
        return ErrorManager(error);
    }

    ShowClosing(14, " Компиляция закончилась успешно."_cp, " Hажмите любую клавишу ..."_cp);
    showscreen();
    CoMo = 0;
}

} // namespace ternok
