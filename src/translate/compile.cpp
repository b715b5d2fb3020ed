// Compile: the grid goes to "ProgText.tmp", the three translator tools run
// one after another on the shared screen, one Compile in a folder at a
// time, and the first failure is reported in compile mode, below whatever
// the tools printed.
#include "translate/compile.h"

#include <cerrno>
#include <cstring>

#include "editor/grid.h"
#include "editor/screen.h"
#include "editor/text_file.h"
#include "report/closing.h"
#include "report/errors.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "system/file_lock.h"
#include "system/replace_file.h"
#include "term/spawn.h"
#include "ui/console.h"
#include "ui/draw.h"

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

// A temporary file that cannot be put in place: 459, naming no file.
int16_t TemporaryFileFailed() {
    WorkFileName[0] = '\0';
    return 459;
}

// The files written and the tools run one after another; the code of the
// first failure, or 0.
int16_t Translate() {
    if (!WriteProgramText()) return TemporaryFileFailed();

    int16_t error = ToolStatus(spawnl(P_WAIT, "preproc.exe", "  ", nullptr));
    if (error != 0) {
        NameFailedFile(error, "preproc.exe", "ProgText.tmp", "Phase01.tmp");
        return error;
    }
    error = ToolStatus(spawnl(P_WAIT, "scaner.exe", "  ", nullptr));
    if (error != 0) {
        NameFailedFile(error, "scaner.exe", "Phase01.tmp", "Phase02.tmp");
        return error;
    }

    char strtmp[FileNameSize];
    MakeExecutableName(strtmp);
    std::strcpy(ComFileName, strtmp);
    if (!WriteExecutableName(strtmp)) return TemporaryFileFailed();
    error = ToolStatus(spawnl(P_WAIT, "compiler.exe", strtmp, "  ", nullptr));
    if (error != 0) NameFailedFile(error, "compiler.exe", "Phase02.tmp", strtmp);
    return error;
}

// ---- One Compile at a time -------------------------------------------------------
// The temporary files have fixed names, so two editors in one folder (two
// terminals, a class sharing it) would use each other's. A Compile holds
// the lock of the folder's compile files from before it writes the first
// until the last tool has ended; another waits for it, and a Compile takes
// milliseconds. The lock is given back before any key wait.

// The lock that cannot be had within CompileLockWaitMs: 459, naming it, with
// errno saying why.
int16_t LockFailed(int error) {
    std::strcpy(WorkFileName, CompileLockName);
    errno = error;
    return 459;
}

int16_t TranslateAlone() {
    FileLock lock;
    int error = lock.Take(CompileLockName, 0);
    if (error == EWOULDBLOCK) { // the Compile screen shows while it waits
        con::present();
        error = lock.Take(CompileLockName, CompileLockWaitMs);
    }
    // Where the file system keeps no locks, Compile goes on unguarded, as a
    // single editor in a folder needs no lock.
    if (error != 0 && !LocksUnsupported(error)) return LockFailed(error);
    return Translate();
}

} // namespace

// ---- The command ----------------------------------------------------------------

void PointCompile() {
    con::textbackground(Black);
    con::textcolor(LightBlue);
    con::clrscr();
    CoMo = 1;
    con::textcolor(Red);
    center(2, "Компиляция"_cp);
    if (int16_t error = TranslateAlone(); error != 0) return ErrorManager(error);
    ShowClosing(Yellow, " Компиляция закончилась успешно."_cp, " Hажмите любую клавишу ..."_cp);
    showscreen();
    CoMo = 0;
}

} // namespace ternok
