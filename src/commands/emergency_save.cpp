#include "commands/emergency_save.h"

#include <fcntl.h>

#include <cerrno>

#include "commands/safe_save.h"
#include "commands/textfile.h"
#include "editor/grid.h"
#include "ui/filenames.h"

namespace ternok {

// Everything here runs inside a signal handler: no allocation, no stdio,
// only open, write and close, and strings put together by hand in static
// buffers.

// ---- Strings by hand ---------------------------------------------------------------

namespace {

struct Text {
    char* buf;
    std::size_t size, n = 0; // room for size - 1 characters and the NUL

    void Add(const char* s) {
        while (*s != '\0' && n + 1 < size) buf[n++] = *s++;
        buf[n] = '\0';
    }
    void AddNumber(int k) {
        char digits[12];
        int d = 0;
        do digits[d++] = static_cast<char>('0' + k % 10);
        while ((k /= 10) > 0);
        while (d > 0 && n + 1 < size) buf[n++] = digits[--d];
        buf[n] = '\0';
    }
};

char SaveName[FileNameSize + 16];
char Message[sizeof SaveName + 96];
uint8_t Image[MaxTextFileSize];

void MakeSaveName(int suffix) {
    Text name{SaveName, sizeof SaveName};
    name.Add(ProgramFileName);
    name.Add(".save");
    if (suffix > 0) {
        name.Add(".");
        name.AddNumber(suffix);
    }
}

const char* Say(const char* before, const char* after) {
    Text m{Message, sizeof Message};
    m.Add(before);
    m.Add(SaveName);
    m.Add(after);
    return Message;
}

// ---- Writing ---------------------------------------------------------------------

// The first free name, opened; never an existing file.
int OpenFreeName() {
    for (int suffix = 0; suffix <= MaxSaveSuffix; ++suffix) {
        MakeSaveName(suffix);
        int fd = Files.open(SaveName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Before start-up blanks the grid its cells are zero, which no text holds.
bool GridReady() {
    for (uint8_t cell : ProgramText)
        if (cell == 0) return false;
    return true;
}

const char* SaveGrid() {
    if (!GridReady()) return nullptr;
    std::size_t n = FormatProgramText(ProgramText, Image);
    if (n == 0) return nullptr;
    int fd = OpenFreeName();
    if (fd < 0) return Say("ternok: the text could not be saved to ", "\n");
    bool ok = WriteAllBytes(fd, Image, n);
    if (Files.close(fd) != 0) ok = false;
    if (!ok) return Say("ternok: saving the text to ", " failed; that file may be incomplete\n");
    return Say("ternok: the text was saved to ", "\n");
}

} // namespace

const char* EmergencySave() {
    int saved_errno = errno;
    RemoveUnfinishedTemp();
    const char* message = SaveGrid();
    errno = saved_errno;
    return message;
}

} // namespace ternok
