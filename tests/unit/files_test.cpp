// New, Read and Save: the program text file format byte for byte, the
// reader's rules, the error screens, and a failed Save or Read that leaves
// everything as it was.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "editor/grid.h"
#include "harness.h"
#include "shared/file_names.h"
#include "system/file_ops.h"
#include "terminal/terminal_signals.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

// Keys that replace the prompt's name with `name` and confirm it.
std::vector<int> Name(const std::string& name) {
    return std::vector<int>(40, Backspace) + Keys(name) + Enter;
}

std::string Record(const std::string& text) {
    return text + std::string(MaxX - text.size(), ' ') + "\n\r";
}

// The grid as the rows up to the last non-blank one, trailing blanks
// dropped.
std::vector<std::string> GridRows() {
    std::vector<std::string> rows;
    for (int r = LastNonBlankRow(); r >= 0; --r) rows.insert(rows.begin(), GridRow(r));
    return rows;
}

std::vector<std::string> Lines(int n, const std::string& prefix = "line ") {
    std::vector<std::string> rows;
    for (int i = 0; i < n; ++i) rows.push_back(prefix + std::to_string(i));
    return rows;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
}

// A grid with text and the cursor away from the start, to see what a
// command changes.
void SomeText() {
    FillGridWithSpaces();
    SetGrid(0, 0, "old text");
    SetGrid(5, 3, "more");
    XPos = 4;
    YPos = 2;
    NumberFirstLine = 1;
    std::strcpy(ProgramFileName, "old.tnk");
}

bool UnchangedSomeText() {
    return GridRow(0) == "old text" && GridRow(5) == "   more" && LastNonBlankRow() == 5 &&
           XPos == 4 && YPos == 2 && NumberFirstLine == 1 &&
           std::string(ProgramFileName) == "old.tnk";
}

// Runs `command` (PointRead, PointSave, ...) with `keys` on the text of
// SomeText, once `prepare` (more text, a fault) has been done. Returns the
// exit status or -1.
int OnSomeText(std::vector<int> keys, void (*command)(),
               const std::function<void()>& prepare = nullptr) {
    return RunWithKeys(std::move(keys), [&] {
        SomeText();
        if (prepare) prepare();
        command();
    });
}

// Saves a grid that holds only `text` in row 0, `saves` times, with `keys`
// for the prompts.
int SaveRow(std::vector<int> keys, const std::string& text, int saves = 1) {
    return RunWithKeys(std::move(keys), [&] {
        FillGridWithSpaces();
        SetGrid(0, 0, text);
        for (int i = 0; i < saves; ++i) PointSave();
    });
}

// The backend of the last run.
ScriptedBackend& LastBackend() { return static_cast<ScriptedBackend&>(*con::attached()); }

// Screen row y without its trailing blanks.
std::string Line(int y) {
    std::string r = Row(y);
    return r.erase(r.find_last_not_of(' ') + 1);
}

bool ShowsError(int code) {
    return Row(3).find("Ошибка !!!") != std::string::npos &&
           Row(4).find("ErrorCode: " + std::to_string(code) + ".") != std::string::npos;
}

} // namespace

// ---- New ---------------------------------------------------------------------------

TEST(New, BlankGridDefaultNameCursorHome) {
    OnSomeText({}, PointNew);
    EXPECT_EQ(LastNonBlankRow(), -1);
    EXPECT_STREQ(ProgramFileName, "Zero.tnk");
    EXPECT_EQ(XPos + YPos + NumberFirstLine, 0);
    EXPECT_EQ(Row(4, 1, 14), "╔══ Zero.tnk ═");
}

// ---- Save ---------------------------------------------------------------------------

TEST(Save, WritesRecordsUpToTheLastNonBlankRow) {
    struct Case {
        const char* what;
        std::vector<std::pair<unsigned, std::string>> text;
        std::string bytes;
    } cases[] = {
        {"blank grid", {}, ""},
        {"row 0 only", {{0, "begin"}}, Record("begin")},
        {"a full row", {{0, Rep("x", 78)}}, Rep("x", 78) + "\n\r"},
        {"blank rows between",
         {{0, "a"}, {3, "  b"}},
         Record("a") + Record("") + Record("") + Record("  b")},
        {"row 107", {{107, "z"}}, Rep(Record(""), 107) + Record("z")},
        {"bytes 128 to 255", {{0, "\x80\xa0\xe0\xff\xb0"}}, Record("\x80\xa0\xe0\xff\xb0")},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        RunWithKeys(Name("out.tnk"), [&] {
            FillGridWithSpaces();
            for (auto& [row, text] : c.text) SetGrid(row, 0, text);
            PointSave();
        });
        EXPECT_EQ(FileBytes("out.tnk"), c.bytes) << c.what;
        EXPECT_STREQ(ProgramFileName, "out.tnk") << c.what;
        EXPECT_EQ(DirNames(), std::vector<std::string>{"out.tnk"}) << c.what;
    }
}

TEST(Save, AdoptsTheNameAndKeepsTheCursor) {
    ScratchDir dir;
    OnSomeText(Name("p.tnk"), PointSave);
    EXPECT_STREQ(ProgramFileName, "p.tnk");
    EXPECT_EQ(Row(4, 1, 11), "╔══ p.tnk ═");
    EXPECT_EQ(XPos, 4);
    EXPECT_EQ(YPos, 2);
    EXPECT_EQ(NumberFirstLine, 1);
}

TEST(Save, CancelledWritesNothing) {
    ScratchDir dir;
    OnSomeText(Keys("x") + Esc, PointSave);
    EXPECT_TRUE(DirNames().empty());
    EXPECT_TRUE(UnchangedSomeText());
}

TEST(Save, ReplacesAnOldFileKeepingItsPermissionBits) {
    ScratchDir dir;
    MakeFile("p.tnk", "old content that is longer than the new one\n\r");
    chmod("p.tnk", 0640);
    SaveRow(Name("p.tnk"), "new");
    EXPECT_EQ(FileBytes("p.tnk"), Record("new"));
    struct stat st;
    ASSERT_EQ(stat("p.tnk", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(DirNames(), std::vector<std::string>{"p.tnk"});
}

TEST(Save, WritesThroughASymbolicLinkToItsTarget) {
    ScratchDir dir;
    mkdir("sub", 0755);
    MakeFile("sub/real.tnk", "old");
    ASSERT_EQ(symlink("sub/real.tnk", "link.tnk"), 0);
    ASSERT_EQ(symlink("missing.tnk", "sub/dangling.tnk"), 0);
    SaveRow(Name("link.tnk") + Name("sub/dangling.tnk"), "new", 2);
    struct stat st;
    ASSERT_EQ(lstat("link.tnk", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(FileBytes("sub/real.tnk"), Record("new"));
    EXPECT_EQ(FileBytes("sub/missing.tnk"), Record("new"));
    EXPECT_EQ(DirNames("sub"),
              (std::vector<std::string>{"dangling.tnk", "missing.tnk", "real.tnk"}));
}

// A device is written as it is, never replaced. A save to a character
// device may have written onto the editor's own terminal: the screen is
// drawn again in full, also after a failure.
TEST(Save, ADeviceIsWrittenDirectlyAndFollowedByAFullRepaint) {
    ScratchDir dir;
    MakeFile("plain.tnk", "");
    ASSERT_EQ(symlink("/dev/null", "link"), 0);
    struct Case {
        const char* name;
        int repaints;
        bool error;
    } cases[] = {
        {"/dev/null", 1, false},
        {"link", 1, false},
        {"/dev/full", 1, true}, // no space left: 203
        {"plain.tnk", 0, false},
    };
    for (const Case& c : cases) {
        SaveRow(Name(c.name), "x");
        EXPECT_EQ(LastBackend().invalidations, c.repaints) << c.name;
        EXPECT_EQ(ShowsError(203), c.error) << c.name;
        if (!c.error) {
            EXPECT_STREQ(ProgramFileName, c.name);
        }
    }
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The editor ignores the signals that a write to a pipe nobody reads and
// one beyond the file-size limit raise: such a Save fails with 203 instead
// of ending the editor with the text in it.
struct FailedWritesIgnored {
    FailedWritesIgnored() { terminal_signals::IgnoreFailedWrites(); }
    ~FailedWritesIgnored() {
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
    }
};

TEST(Save, BeyondTheFileSizeLimitIs203) {
    ScratchDir dir;
    FailedWritesIgnored ignored;
    MakeFile("p.tnk", Record("old"));
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    OnSomeText(Name("p.tnk"), PointSave, [] { SetGrid(107, 0, "8640 bytes in all"); });
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_TRUE(ShowsError(203));
    EXPECT_EQ(FileBytes("p.tnk"), Record("old"));
    EXPECT_EQ(DirNames(), std::vector<std::string>{"p.tnk"});
    EXPECT_STREQ(ProgramFileName, "old.tnk");
}

// The reader goes away between the open and the write.
TEST(Save, AFifoWhoseReaderLeftIs203) {
    ScratchDir dir;
    FailedWritesIgnored ignored;
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    static int reader;
    reader = open("fifo", O_RDONLY | O_NONBLOCK);
    OnSomeText(Name("fifo"), PointSave, [] {
        Files.write = [](int fd, const void* b, size_t n) -> ssize_t {
            if (reader >= 0) close(reader);
            reader = -1;
            return ::write(fd, b, n);
        };
    });
    ResetFileOps();
    EXPECT_TRUE(ShowsError(203));
    EXPECT_TRUE(UnchangedSomeText());
}

// No name, a directory, a folder that does not exist, a FIFO that nobody
// reads (a wait for a reader would hang the editor).
TEST(Save, ANameThatCannotBeWrittenShows203) {
    ScratchDir dir;
    mkdir("adir", 0755);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    for (const char* name : {"", "adir", "nodir/x.tnk", "fifo"}) {
        OnSomeText(Name(name), PointSave);
        EXPECT_TRUE(ShowsError(203)) << name;
        EXPECT_EQ(Row(7, 1, 6 + static_cast<int>(std::strlen(name))), "    - " + std::string(name))
            << name;
        EXPECT_TRUE(UnchangedSomeText()) << name;
    }
    EXPECT_EQ(DirNames(), (std::vector<std::string>{"adir", "fifo"}));
}

// Every step of putting the new file in place may fail; the old file must
// survive each, with no temporary file left and the old name kept.
TEST(Save, AnyFailureLeavesTheOldFileAndShows203) {
    struct Fault {
        const char* what;
        void (*inject)();
    } faults[] = {
        {"open", [] { Files.open = [](const char*, int, mode_t) { return errno = EACCES, -1; }; }},
        {"write",
         [] {
             Files.write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
         }},
        {"short write, then full disk",
         [] {
             Files.write = [](int fd, const void* b, size_t n) -> ssize_t {
                 static bool first = true;
                 if (!first) return errno = ENOSPC, -1;
                 first = false;
                 return ::write(fd, b, n / 2);
             };
         }},
        {"fsync", [] { Files.fsync = [](int) { return errno = EIO, -1; }; }},
        {"close",
         [] {
             Files.close = [](int fd) {
                 ::close(fd);
                 return errno = EIO, -1;
             };
         }},
        {"rename",
         [] { Files.rename = [](const char*, const char*) { return errno = EXDEV, -1; }; }},
        {"fchmod", [] { Files.fchmod = [](int, mode_t) { return errno = EPERM, -1; }; }},
        {"an old file that may not be written",
         [] { Files.access = [](const char*, int) { return errno = EACCES, -1; }; }},
    };
    for (const Fault& f : faults) {
        ScratchDir dir;
        MakeFile("p.tnk", Record("old"));
        OnSomeText(Name("p.tnk") + Enter, PointSave, [&] { f.inject(); });
        EXPECT_EQ(FileBytes("p.tnk"), Record("old")) << f.what;
        EXPECT_EQ(DirNames(), std::vector<std::string>{"p.tnk"}) << f.what;
        EXPECT_TRUE(UnchangedSomeText()) << f.what;
        EXPECT_EQ(Row(1).find("Ternok") != std::string::npos, true) << f.what; // after the key
        ResetFileOps();
    }
}

TEST(Save, ShowsTheErrorScreenUntilAKey) {
    ScratchDir dir;
    MakeFile("p.tnk", Record("old"));
    OnSomeText(Name("p.tnk"), PointSave, [] { Files.fsync = [](int) { return errno = EIO, -1; }; });
    EXPECT_TRUE(ShowsError(203));
    EXPECT_EQ(Line(7), "    - p.tnk");
    EXPECT_EQ(Row(8, 1, 17), "    - для записи.");
}

// A real full file system: a small tmpfs, filled before the save. Needs the
// right to mount; skipped where that is not given.
TEST(Save, AFullFileSystemLeavesTheOldFile) {
    ScratchDir dir;
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no right to a mount namespace here";
    mkdir("fs", 0755);
    if (mount("tmpfs", "fs", "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount tmpfs";
    MakeFile("fs/p.tnk", Record("old"));
    int fd = open("fs/filler", O_WRONLY | O_CREAT, 0644);
    std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
    OnSomeText(Name("fs/p.tnk"), PointSave, [] { SetGrid(107, 0, "the whole grid is written"); });
    bool shown = ShowsError(203);
    std::string old = FileBytes("fs/p.tnk");
    std::vector<std::string> names = DirNames("fs");
    umount2("fs", MNT_DETACH);
    EXPECT_TRUE(shown);
    EXPECT_EQ(old, Record("old"));
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "p.tnk"}));
    EXPECT_STREQ(ProgramFileName, "old.tnk");
}

// ---- Read ---------------------------------------------------------------------------

TEST(Read, MapsTheFileIntoTheGrid) {
    const std::string l78 = Rep("abcdefghij", 7) + "klmnopqr", l100 = Rep("0123456789", 10);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> rows;
    } cases[] = {
        {"empty file", "", {}},
        {"records as Save writes them", Record("a") + Record("") + Record(" b"), {"a", "", " b"}},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"LF CR", "ab\n\rcd", {"ab", "cd"}},
        {"LF only", "a\nend\nef\n", {"a", "end", "ef"}},
        {"LF only, no end after the last", "begin\n  x := 1\nend", {"begin", "  x := 1", "end"}},
        {"CR only", "ab\rcd\r", {"ab", "cd"}},
        {"mixed line ends", "a\nb\r\nc\rd\n\re\n", {"a", "b", "c", "d", "e"}},
        {"empty lines dropped", "\r\n\r\nab\r\n\r\n\r\ncd\r\n", {"ab", "cd"}},
        {"empty LF lines dropped", "\n\nab\n\n\ncd\n\n", {"ab", "cd"}},
        {"blanks-only line kept", "a\n   \nb\n", {"a", "", "b"}},
        {"a TAB is one space", "\ta\t\tb", {" a  b"}},
        {"other control bytes dropped",
         "a\x01\x1b\x7f\x0c"
         "b",
         {"a\x7f"
          "b"}},
        {"78 characters fill one row", l78 + "\r\nx\r\n", {l78, "x"}},
        {"78 characters and LF fill one row", l78 + "\nx\n", {l78, "x"}},
        {"full records as Save writes them", l78 + "\n\r" + Record("x"), {l78, "x"}},
        {"100 characters and LF wrap", l100 + "\nx", {l100.substr(0, 78), l100.substr(78), "x"}},
        {"100 characters wrap", l100 + "\r\n", {l100.substr(0, 78), l100.substr(78)}},
        {"bytes 128 to 255 kept", "\x80\xaf\xe0\xff\xc9\xcd", {"\x80\xaf\xe0\xff\xc9\xcd"}},
        {"108 lines", Joined(Lines(108), "\r\n"), Lines(108)},
        {"108 lines, no end after the last", Joined(Lines(107), "\r\n") + "line 107", Lines(108)},
        {"108 LF lines", Joined(Lines(108), "\n"), Lines(108)},
        {"108 full rows, wrapped", Rep(l78, 108), std::vector<std::string>(108, l78)},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        MakeFile("in.tnk", c.bytes);
        int status = OnSomeText(Name("in.tnk"), PointRead);
        EXPECT_EQ(status, -1) << c.what;
        EXPECT_EQ(GridRows(), c.rows) << c.what;
        EXPECT_FALSE(ShowsError(202)) << c.what;
        EXPECT_STREQ(ProgramFileName, "in.tnk") << c.what;
        EXPECT_EQ(XPos + YPos + NumberFirstLine, 0) << c.what;
    }
}

TEST(Read, ATextLongerThanTheGridShows202AndKeepsItsFirstRows) {
    for (const char* end : {"\r\n", "\n"}) {
        ScratchDir dir;
        MakeFile("long.tnk", Joined(Lines(109), end) + Joined(Lines(5, "more "), end));
        OnSomeText(Name("long.tnk"), PointRead);
        EXPECT_TRUE(ShowsError(202)) << Utf8(end); // waits for its key
        EXPECT_EQ(Line(7), "    - long.tnk");
        OnSomeText(Name("long.tnk") + Enter, PointRead);
        EXPECT_EQ(GridRows(), Lines(108));
        EXPECT_STREQ(ProgramFileName, "long.tnk");
        EXPECT_EQ(XPos + YPos + NumberFirstLine, 0);
        EXPECT_EQ(Row(5, 2, 7), "line 0");
        EXPECT_EQ(Row(4, 1, 14), "╔══ long.tnk ═");
    }
}

TEST(Read, AFileThatCannotBeOpenedShows201AndChangesNothing) {
    ScratchDir dir;
    for (const char* name : {"missing.tnk", ""}) {
        OnSomeText(Name(name), PointRead);
        EXPECT_TRUE(ShowsError(201)) << name;
        EXPECT_EQ(Row(7, 1, 6 + static_cast<int>(std::strlen(name))), "    - " + std::string(name));
        EXPECT_EQ(Row(8, 1, 17), "    - для чтения.");
        EXPECT_TRUE(UnchangedSomeText()) << name;
    }
}

TEST(Read, CancelledChangesNothing) {
    ScratchDir dir;
    MakeFile("in.tnk", "text");
    OnSomeText(Keys("x") + Esc, PointRead);
    EXPECT_TRUE(UnchangedSomeText());
}

// A read error part way through is not an end of file: the text, cursor and
// name stay as they were, and 201 is shown.
TEST(Read, AReadErrorLeavesEverythingAsItWas) {
    ScratchDir dir;
    MakeFile("in.tnk", Joined(Lines(100), "\r\n"));
    for (bool after_some : {false, true}) {
        OnSomeText(Name("in.tnk"), PointRead, [&] {
            if (after_some)
                Files.read = [](int fd, void* buf, size_t) -> ssize_t {
                    static int calls = 0;
                    if (calls++ == 0) return ::read(fd, buf, 100);
                    return errno = EIO, -1;
                };
            else
                Files.read = [](int, void*, size_t) -> ssize_t { return errno = EIO, -1; };
        });
        EXPECT_TRUE(ShowsError(201)) << after_some;
        EXPECT_EQ(Line(7), "    - in.tnk");
        EXPECT_TRUE(UnchangedSomeText()) << after_some;
    }
}

// Anything but a regular file would keep Read waiting (a FIFO without a
// writer, a terminal) or reading for ever (/dev/zero), or is no text at all
// (a directory): 201 at once, with the text, the cursor and the name as
// they were.
TEST(Read, OnlyARegularFileIsRead) {
    ScratchDir dir;
    mkdir("adir", 0755);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    ASSERT_EQ(symlink("fifo", "link"), 0);
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string terminal = ptsname(master);
    alarm(30); // a Read that waits ends the test here
    for (std::string name : {std::string("adir"), std::string("fifo"), std::string("link"),
                             std::string("/dev/zero"), std::string("/dev/null"), terminal}) {
        OnSomeText(Name(name), PointRead);
        EXPECT_TRUE(ShowsError(201)) << name;
        EXPECT_TRUE(UnchangedSomeText()) << name;
    }
    alarm(0);
    close(master);
}

// A sparse file: its holes read as zero bytes, which the rules drop, so they
// are passed over, and so are runs of zero bytes in its data. The same where
// the file system cannot tell the holes.
TEST(Read, HolesAndRunsOfZeroBytesAreDroppedLikeAnyZeroByte) {
    constexpr off_t MB = 1 << 20;
    struct Piece {
        off_t at;
        std::string bytes;
    };
    struct Case {
        const char* what;
        off_t size;
        std::vector<Piece> pieces;
        std::vector<std::string> rows;
    } cases[] = {
        {"text around holes",
         64 * MB,
         {{0, "ab"}, {32 * MB, "cd\r\n"}, {64 * MB - 2, "ef"}},
         {"abcd", "ef"}},
        {"nothing but a hole", 16 * MB, {}, {}},
        {"a hole first", 8 * MB + 4, {{8 * MB, "x\r\ny"}}, {"x", "y"}},
        {"zero runs inside the data",
         0,
         {{0, 'a' + std::string(100001, '\0') + "b\r\n" + std::string(77, '\0') + "c" +
                  std::string(3 * MB, '\0')}},
         {"ab", "c"}},
        {"a text too long across a hole",
         40 * MB,
         {{0, Joined(Lines(100), "\r\n")}, {20 * MB, Joined(Lines(20, "more "), "\r\n")}},
         {}},
    };
    for (bool holes_known : {true, false}) {
        for (const Case& c : cases) {
            ScratchDir dir;
            int fd = open("in.tnk", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            for (const Piece& p : c.pieces)
                ASSERT_EQ(pwrite(fd, p.bytes.data(), p.bytes.size(), p.at),
                          static_cast<ssize_t>(p.bytes.size()));
            if (c.size) {
                ASSERT_EQ(ftruncate(fd, c.size), 0);
            }
            close(fd);
            OnSomeText(Name("in.tnk") + Enter, PointRead, [&] {
                if (!holes_known)
                    Files.lseek = [](int fd, off_t at, int whence) -> off_t {
                        if (whence == SEEK_DATA || whence == SEEK_HOLE) return errno = EINVAL, -1;
                        return ::lseek(fd, at, whence);
                    };
            });
            std::vector<std::string> rows = c.rows;
            if (rows.empty() && !c.pieces.empty()) { // the first 108 rows of a text too long
                rows = Lines(100);
                for (const std::string& more : Lines(8, "more ")) rows.push_back(more);
            }
            EXPECT_EQ(GridRows(), rows) << c.what << (holes_known ? "" : ", holes not known");
            EXPECT_STREQ(ProgramFileName, "in.tnk") << c.what;
        }
    }
}

// ---- Round trip ---------------------------------------------------------------------

// Full rows, blank rows, rows ending in blanks and CP866 bytes: the file
// that Save writes reads back into the same grid, and saved again it is the
// same file byte for byte.
TEST(Files, SaveNewReadGivesTheSameGrid) {
    ScratchDir dir;
    std::vector<uint8_t> before;
    RunWithKeys(Name("r.tnk") + Name("r.tnk") + Name("again.tnk"), [&] {
        FillGridWithSpaces();
        for (unsigned r = 0; r < MAX; r += 7)
            for (unsigned c = 0; c < MaxX; c += 5)
                Cell866(r, c) = static_cast<uint8_t>(32 + (r * 31 + c * 7) % 224);
        Cell866(MAX - 1, MaxX - 1) = 'z'; // all 108 records: read back without 202
        before.assign(ProgramText, ProgramText + MAX * MaxX);
        PointSave();
        PointNew();
        EXPECT_EQ(LastNonBlankRow(), -1);
        PointRead();
        EXPECT_TRUE(std::equal(before.begin(), before.end(), ProgramText));
        EXPECT_STREQ(ProgramFileName, "r.tnk");
        PointSave();
    });
    EXPECT_EQ(FileBytes("again.tnk"), FileBytes("r.tnk"));
    EXPECT_EQ(FileBytes("r.tnk").size(), 80u * MAX);
}
