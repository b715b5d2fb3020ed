#include "translate/tool_pipeline.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "editor/grid.h"
#include "editor/text_file.h"
#include "shared/cp866.h"
#include "shared/file_names.h"
#include "shared/screen_image.h"
#include "system/file_lock.h"
#include "system/replace_file.h"
#include "system/start_failure.h"
#include "term/spawn.h"
#include "ui/console.h"

namespace ternok {

int16_t ToolCode(int16_t status) {
    return status >= 1 && status <= 3 ? static_cast<int16_t>(status + 255) : status;
}

namespace {

// ---- The files the tools are given --------------------------------------------

// Each file is put in place whole (ReplaceFile), never written through
// what stands under its name: a symbolic link is replaced, its target left
// alone, and so is a FIFO, which opened for writing would hold the editor
// until someone read it. A directory there is a failure.

// The grid in the program text file format.
bool WriteProgramText() {
    static uint8_t bytes[MaxTextFileSize];
    std::size_t n = FormatProgramText(ProgramText, bytes);
    return ReplaceFile(ToolStages[0].input, bytes, n);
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

// A file of the pipeline that cannot be put in place: 459, naming no file.
int16_t TemporaryFileFailed() {
    WorkFileName[0] = '\0';
    return 459;
}

// ---- The stages ------------------------------------------------------------------

// The file a failure report names: the tool itself when it cannot be
// started, its input for 201, its output for 203; otherwise unchanged.
// Every name fits; strcpy leaves errno, which the report of -1 shows, alone.
void NameFailedFile(int16_t error, const ToolStage& stage, const char* output) {
    const char* name = error == -1    ? stage.tool
                       : error == 201 ? stage.input
                       : error == 203 ? output
                                      : nullptr;
    if (name != nullptr) std::strcpy(WorkFileName, name);
}

// ---- Whether a tool wrote its file --------------------------------------------

// What stands under a name, as far as telling a file written anew goes.
struct FileMark {
    bool exists = false;
    struct stat st {};
};

FileMark MarkOf(const char* name) {
    FileMark mark;
    mark.exists = stat(name, &mark.st) == 0;
    return mark;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// On a file system that keeps whole seconds only (FAT keeps two), a file
// written over within that time shows no change: one whose times are that
// close to the tool's start counts as written there.
constexpr time_t CoarsestTimes = 2;

bool MayBeWrittenUnseen(const timespec& mtime, time_t started) {
    return mtime.tv_nsec == 0 && mtime.tv_sec >= started - CoarsestTimes;
}

// The reference tools put a new file in place; one of a student's may write
// the old one over. Either changes what the name shows; a file left as it
// was by a success is one the tool never wrote.
bool Written(const FileMark& before, const FileMark& after, time_t started) {
    if (!after.exists) return false;
    if (!before.exists) return true;
    const struct stat &b = before.st, &a = after.st;
    bool same = b.st_dev == a.st_dev && b.st_ino == a.st_ino && b.st_size == a.st_size &&
                SameTime(b.st_mtim, a.st_mtim) && SameTime(b.st_ctim, a.st_ctim);
    return !same || MayBeWrittenUnseen(b.st_mtim, started);
}

// ---- One stage -----------------------------------------------------------------

// The status a tool ended with as a code of the report.
int16_t CodeOf(const ToolStage& stage, int16_t status) {
    return stage.codes_above_255 ? ToolCode(status) : status;
}

// The bare statuses 1 to 3 of a phase that has no such codes.
bool NotItsCode(const ToolStage& stage, int16_t status) {
    return !stage.codes_above_255 && status >= 1 && status <= 3;
}

int16_t Spawn(const ToolStage& stage, const char* strtmp) {
    if (stage.output == nullptr) return spawnl(P_WAIT, stage.tool, strtmp, "  ", nullptr);
    return spawnl(P_WAIT, stage.tool, "  ", nullptr);
}

// Why a tool could not be started, or ended as a shell that cannot run a
// program does, as its file shows now that it has failed (the file is
// looked at only then). errno, which the report of -1 shows, stays.
StartFailure FailureCause(int16_t error, const char* tool) {
    const ChildEnd& end = LastProgramEnd();
    if (error == -1) return FindStartFailure(tool, errno);
    if (end.signal == 0 && (end.status == 126 || end.status == 127))
        return FindShellStatusCause(tool);
    return {};
}

// The last stage is told the executable's name, which Run starts later.
int16_t RunStage(const ToolStage& stage, ToolEnd& failed) {
    char strtmp[FileNameSize];
    const char* output = stage.output;
    if (output == nullptr) {
        MakeExecutableName(strtmp);
        std::strcpy(ComFileName, strtmp);
        if (!WriteExecutableName(strtmp)) return TemporaryFileFailed();
        output = strtmp;
    }
    FileMark before = MarkOf(output);
    time_t started = std::time(nullptr);
    int16_t status = Spawn(stage, strtmp);
    int16_t error = CodeOf(stage, status);
    if (error == 0) {
        if (Written(before, MarkOf(output), started)) return 0;
        std::strcpy(WorkFileName, output);
        failed = {stage.tool, LastProgramEnd(), false, WorkFileName};
        return 203;
    }
    NameFailedFile(error, stage, output);
    failed = {stage.tool, LastProgramEnd(), NotItsCode(stage, status), nullptr,
              FailureCause(error, stage.tool)};
    return error;
}

int16_t RunStages(Stage last, ToolEnd& failed) {
    if (!WriteProgramText()) return TemporaryFileFailed();
    for (std::size_t i = 0; i <= std::size_t(last); ++i)
        if (int16_t error = RunStage(ToolStages[i], failed); error != 0) return error;
    return 0;
}

// ---- One run at a time -----------------------------------------------------------
// The pipeline's files have fixed names, so two editors in one folder (two
// terminals, a class sharing it) would use each other's. A run holds the
// lock of the folder's compile files from before it writes the first until
// the last tool has ended; another waits for it, and a run takes
// milliseconds. The lock is given back before any key wait.

// The lock that cannot be had within CompileLockWaitMs: 459, naming it, with
// errno saying why.
int16_t LockFailed(int error) {
    std::strcpy(WorkFileName, CompileLockName);
    errno = error;
    return 459;
}

// The line that says what a run waits for, on the row where the tools'
// output and the closing lines of a silent run begin. It goes again once
// the wait is over, the row as it was, so that what follows stands as
// without a wait.
constexpr int NoticeRow = 4;
const char* const LockNotice = " Ждём другую компиляцию в этой папке ..."_cp;

// Another editor's Compile holds the lock: the command's screen shows while
// this one waits, and after a moment the line says why nothing happens.
int WaitForTheLock(FileLock& lock) {
    con::present();
    int error = lock.Take(CompileLockName, CompileLockNoticeMs);
    if (error != EWOULDBLOCK) return error;
    uint8_t row[2 * ScreenWidth];
    int x = con::screen_x(), y = con::screen_y();
    con::gettext(1, NoticeRow, ScreenWidth, NoticeRow, row);
    con::gotoxy(1, NoticeRow);
    con::printf("%s", LockNotice); // in the colours the cleared screen gave the row
    con::present();
    error = lock.Take(CompileLockName, CompileLockWaitMs - CompileLockNoticeMs);
    con::puttext(1, NoticeRow, ScreenWidth, NoticeRow, row);
    con::gotoxy(x, y);
    return error;
}

} // namespace

int16_t RunTools(Stage last, ToolEnd& failed) {
    failed = {};
    FileLock lock;
    int error = lock.Take(CompileLockName, 0);
    if (error == EWOULDBLOCK) error = WaitForTheLock(lock);
    // Where the file system keeps no locks, the tools run unguarded, as a
    // single editor in a folder needs no lock.
    if (error != 0 && !LocksUnsupported(error)) return LockFailed(error);
    return RunStages(last, failed);
}

} // namespace ternok
