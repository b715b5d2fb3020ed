#include "commands/emergency_save.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "editor/grid.h"
#include "editor/text_file.h"
#include "shared/file_names.h"
#include "system/file_ops.h"
#include "system/replace_file.h"

namespace ternok {

// EmergencySave runs inside a signal handler: no allocation, no stdio,
// only open, write, close and unlink, and strings put together by hand in
// static buffers.

// ---- Strings by hand ---------------------------------------------------------------

namespace {

struct Text {
    char* buf;
    std::size_t size, n = 0; // room for size - 1 characters and the NUL

    void Add(const char* s, std::size_t most = SIZE_MAX) {
        for (std::size_t i = 0; i < most && s[i] != '\0' && n + 1 < size; ++i) buf[n++] = s[i];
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

// ---- The kept text ----------------------------------------------------------------

struct KeptText {
    uint8_t grid[MAX * MaxX];
    char name[FileNameSize];
};

// Two copies: the main code fills the one the handler is not pointed at and
// only then points it there, so a handler that interrupts the copying still
// finds a whole text. -1 until the first copy.
KeptText Kept[2];
std::atomic<int> KeptIndex{-1};

// ---- The places -------------------------------------------------------------------

char Home[PATH_MAX];      // "" when not to be tried
char Temporary[PATH_MAX]; // likewise

void SetPlace(char (&place)[PATH_MAX], const char* dir) {
    place[0] = '\0';
    if (dir != nullptr && std::strlen(dir) < sizeof place) std::strcpy(place, dir);
}

// ---- Names -----------------------------------------------------------------------

char SaveName[PATH_MAX + FileNameSize + 16]; // the name being tried
char Unfinished[sizeof SaveName];            // one whose writing failed, or ""
char Message[3 * sizeof SaveName];

// The last component of a name: what goes into a place other than the
// file's own directory.
const char* LastComponent(const char* name) {
    const char* base = name;
    for (const char* p = name; *p != '\0'; ++p)
        if (*p == '/') base = p + 1;
    return *base != '\0' ? base : "Zero.tnk";
}

// `dir` nullptr: beside the file itself.
void MakeSaveName(const char* dir, const char* name, int suffix) {
    Text t{SaveName, sizeof SaveName};
    if (dir != nullptr) {
        t.Add(dir);
        if (t.n > 0 && SaveName[t.n - 1] != '/') t.Add("/");
        name = LastComponent(name);
    }
    t.Add(name, FileNameSize);
    t.Add(".save");
    if (suffix > 0) {
        t.Add(".");
        t.AddNumber(suffix);
    }
}

enum class Outcome { Saved, NoFreeName, WriteFailed, AlreadyKept };

// ---- The newest copy ----------------------------------------------------------------

// Whether the regular file `path` holds exactly the n bytes of `image`.
bool FileHolds(const char* path, const uint8_t* image, std::size_t n) {
    int fd = Files.open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat st;
    bool same =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == n;
    uint8_t buf[4096];
    for (std::size_t at = 0; same && at < n;) {
        ssize_t got = Files.read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || static_cast<std::size_t>(got) > n - at) {
            same = false;
            break;
        }
        same = std::memcmp(buf, image + at, static_cast<std::size_t>(got)) == 0;
        at += static_cast<std::size_t>(got);
    }
    Files.close(fd);
    return same;
}

bool Later(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Whether the copy of `name` in one place that was written last (by its
// modification time; of two alike, the higher number) holds `image`.
bool NewestCopyHolds(const char* dir, const char* name, const uint8_t* image, std::size_t n) {
    int newest = -1;
    timespec when{};
    for (int suffix = 0; suffix <= MaxSaveSuffix; ++suffix) {
        MakeSaveName(dir, name, suffix);
        struct stat st;
        if (::stat(SaveName, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (newest >= 0 && Later(when, st.st_mtim)) continue;
        newest = suffix;
        when = st.st_mtim;
    }
    if (newest < 0) return false;
    MakeSaveName(dir, name, newest);
    return FileHolds(SaveName, image, n);
}

// ---- Writing a copy ------------------------------------------------------------------

// Tries NAME.save, NAME.save.1, ... in one place, never over an existing
// file; stops at the first that can be created. `once`: not when the newest
// copy there holds the same text already.
Outcome SaveIn(const char* dir, const char* name, const uint8_t* image, std::size_t n, bool once) {
    if (once && NewestCopyHolds(dir, name, image, n)) return Outcome::AlreadyKept;
    for (int suffix = 0; suffix <= MaxSaveSuffix; ++suffix) {
        MakeSaveName(dir, name, suffix);
        int fd = Files.open(SaveName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return Outcome::NoFreeName;
        bool ok = WriteAllBytes(fd, image, n);
        if (Files.close(fd) != 0) ok = false;
        return ok ? Outcome::Saved : Outcome::WriteFailed;
    }
    return Outcome::NoFreeName;
}

const char* Say(std::initializer_list<const char*> parts) {
    Text m{Message, sizeof Message};
    for (const char* p : parts) m.Add(p);
    return Message;
}

// The text of `grid` under `name` in the first place that takes it.
const char* SaveCopy(const uint8_t* grid, const char* name, bool once) {
    static uint8_t image[MaxTextFileSize];
    for (std::size_t i = 0; i < MAX * MaxX; ++i)
        if (grid[i] == 0) return nullptr; // a grid that start-up has not blanked yet
    std::size_t n = FormatProgramText(grid, image);
    if (n == 0) return nullptr;
    const char* places[] = {nullptr, Home, Temporary};
    Unfinished[0] = '\0';
    for (const char* dir : places) {
        if (dir != nullptr && dir[0] == '\0') continue;
        Outcome outcome = SaveIn(dir, name, image, n, once);
        if (outcome == Outcome::AlreadyKept) return nullptr;
        if (outcome == Outcome::WriteFailed && Unfinished[0] == '\0')
            std::memcpy(Unfinished, SaveName, sizeof Unfinished);
        else if (outcome == Outcome::WriteFailed) // one part copy is enough
            Files.unlink(SaveName);
        if (outcome != Outcome::Saved) continue;
        if (Unfinished[0] != '\0') Files.unlink(Unfinished); // a whole copy is elsewhere
        if (dir == nullptr) return Say({"ternok: the text was saved to ", SaveName, "\n"});
        return Say({"ternok: the text could not be saved beside ", name, "; it was saved to ",
                    SaveName, "\n"});
    }
    if (Unfinished[0] != '\0')
        return Say(
            {"ternok: saving the text to ", Unfinished, " failed; that file may be incomplete\n"});
    return Say({"ternok: the text could not be saved beside ", name, Home[0] ? ", nor in " : "",
                Home, Temporary[0] ? ", nor in " : "", Temporary, "\n"});
}

} // namespace

// ---- Interface ---------------------------------------------------------------------

void KeepTextForEmergency() {
    int next = KeptIndex.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    std::memcpy(Kept[next].grid, ProgramText, sizeof Kept[next].grid);
    std::memcpy(Kept[next].name, ProgramFileName, sizeof Kept[next].name);
    Kept[next].name[FileNameSize - 1] = '\0';
    KeptIndex.store(next, std::memory_order_release);
}

void PrepareEmergencySave() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    const char* temporary = std::getenv("TMPDIR");
    if (temporary == nullptr || *temporary == '\0') temporary = "/tmp";
    SetEmergencyPlaces(home, temporary);
}

void SetEmergencyPlaces(const char* home, const char* temporary) {
    SetPlace(Home, home);
    SetPlace(Temporary, temporary);
}

const char* EmergencySave() {
    int saved_errno = errno;
    RemoveUnfinishedTemp();
    int index = KeptIndex.load(std::memory_order_acquire);
    const char* message = index < 0 ? nullptr : SaveCopy(Kept[index].grid, Kept[index].name, false);
    errno = saved_errno;
    return message;
}

const char* KeepCopy(const uint8_t* grid, const char* name) { return SaveCopy(grid, name, true); }

void ResetEmergencySave() {
    KeptIndex.store(-1);
    SetEmergencyPlaces(nullptr, nullptr);
}

} // namespace ternok
