// The emergency save that the signal handlers run: which text it writes,
// where it goes, in which form, and that no existing file is ever written
// over.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/mainloop.h"
#include "commands/emergency_save.h"
#include "commands/safe_save.h"
#include "editor/grid.h"
#include "harness.h"
#include "shared/file_names.h"
#include "system/file_ops.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

// A grid with text in rows 0 and 2 and the file name p.tnk, kept as at a
// key wait; returns its file image.
std::string SomeText() {
    Fresh();
    FillGridWithSpaces();
    SetGrid(0, 0, "begin");
    SetGrid(2, 2, "end \xe0");
    std::strcpy(ProgramFileName, "p.tnk");
    KeepTextForEmergency();
    std::string pad(MaxX, ' ');
    return "begin" + pad.substr(5) + "\n\r" + pad + "\n\r" + "  end \xe0" + pad.substr(7) + "\n\r";
}

std::string Said(const char* message) { return message ? message : "<nothing>"; }

} // namespace

TEST(EmergencySave, WritesTheGridBesideTheFileThenNumbersTheNext) {
    ScratchDir dir;
    std::string bytes = SomeText();
    EXPECT_EQ(Said(EmergencySave()), "ternok: the text was saved to p.tnk.save\n");
    EXPECT_EQ(Said(EmergencySave()), "ternok: the text was saved to p.tnk.save.1\n");
    EXPECT_EQ(Said(EmergencySave()), "ternok: the text was saved to p.tnk.save.2\n");
    EXPECT_EQ(FileBytes("p.tnk.save"), bytes);
    EXPECT_EQ(FileBytes("p.tnk.save.2"), bytes);
}

TEST(EmergencySave, ABlankGridSavesNothing) {
    ScratchDir dir;
    Fresh();
    FillGridWithSpaces();
    EXPECT_EQ(EmergencySave(), nullptr);
    EXPECT_TRUE(DirNames().empty());
}

TEST(EmergencySave, AGridNotYetBlankedSavesNothing) {
    ScratchDir dir;
    Fresh(); // every cell zero, as before start-up blanks the grid
    EXPECT_EQ(EmergencySave(), nullptr);
    KeepTextForEmergency();
    EXPECT_EQ(EmergencySave(), nullptr);
    EXPECT_TRUE(DirNames().empty());
}

// A signal may come in the middle of any change of the grid or the name:
// what is written is the text as it stood when the program last waited for
// a key, never a half-changed one.
TEST(EmergencySave, WritesTheTextOfTheLastKeyWait) {
    ScratchDir dir;
    con::on_key_wait(KeepTextForEmergency);
    RunProgram(Keys("abc") + Enter + Keys("def"));
    con::on_key_wait(nullptr);
    SetGrid(0, 0, "half"); // a change under way
    std::strcpy(ProgramFileName, "other.tnk");
    EXPECT_EQ(Said(EmergencySave()), "ternok: the text was saved to Zero.tnk.save\n");
    std::string pad(MaxX, ' ');
    EXPECT_EQ(FileBytes("Zero.tnk.save"),
              "abc" + pad.substr(3) + "\n\rdef" + pad.substr(3) + "\n\r");
    EXPECT_EQ(DirNames(), std::vector<std::string>{"Zero.tnk.save"});
}

// A signal while Read fills the grid from a file: the text from before the
// Read is written, under its own name.
TEST(EmergencySave, ASignalDuringReadWritesTheTextFromBefore) {
    ScratchDir dir;
    MakeFile("other.tnk", "new text\r\n");
    static std::string said;
    said.clear();
    con::on_key_wait(KeepTextForEmergency);
    RunWithKeys(Keys("mine") + Choose(Command::Read) + std::vector<int>(12, Backspace) +
                    Keys("other.tnk") + Enter,
                [] {
                    Files.read = [](int fd, void* buf, size_t n) -> ssize_t {
                        if (said.empty()) said = Said(EmergencySave()); // the signal comes here
                        return ::read(fd, buf, n);
                    };
                    RunTernok();
                });
    con::on_key_wait(nullptr);
    ResetFileOps();
    EXPECT_EQ(said, "ternok: the text was saved to Zero.tnk.save\n");
    EXPECT_EQ(FileBytes("Zero.tnk.save"), "mine" + std::string(MaxX - 4, ' ') + "\n\r");
    EXPECT_EQ(GridRow(0), "new text"); // and the Read went on
}

// A signal at the key wait that follows a Read, the error screens among
// them: the text kept is one whole text under its own name. A text too
// long for the grid is the current text from its error screen on (its
// first 108 rows, and its name with them); an unreadable file changes
// nothing.
TEST(EmergencySave, ASignalAfterAReadWritesTheRowsUnderTheirOwnName) {
    std::string pad(MaxX, ' ');
    std::string long_text, first_rows;
    for (int i = 0; i < 110; ++i) {
        std::string line = "line " + std::to_string(i);
        long_text += line + "\r\n";
        if (i < 108) first_rows += line + pad.substr(line.size()) + "\n\r";
    }
    struct Case {
        const char* what;
        std::string bytes; // in new.tnk; "" for a directory there
        const char* shown; // row 4 at the key wait
        const char* saved;
        std::string saved_bytes;
    } cases[] = {
        {"read whole", "new text\r\n", "", "new.tnk.save", "new text" + pad.substr(8) + "\n\r"},
        {"too long: error 202", long_text, " ErrorCode: 202.", "new.tnk.save", first_rows},
        {"unreadable: error 201", "", " ErrorCode: 201.", "Zero.tnk.save",
         "mine" + pad.substr(4) + "\n\r"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        if (c.bytes.empty())
            mkdir("new.tnk", 0755);
        else
            MakeFile("new.tnk", c.bytes);
        con::on_key_wait(KeepTextForEmergency);
        // The keys end at the key wait after the Read: the signal comes there.
        RunWithKeys(Keys("mine") + Choose(Command::Read) + std::vector<int>(12, Backspace) +
                        Keys("new.tnk") + Enter,
                    RunTernok);
        con::on_key_wait(nullptr);
        if (*c.shown != '\0') {
            EXPECT_EQ(Trim(Row(4)), c.shown) << c.what;
        }
        EXPECT_EQ(Said(EmergencySave()),
                  std::string("ternok: the text was saved to ") + c.saved + "\n")
            << c.what;
        EXPECT_EQ(FileBytes(c.saved), c.saved_bytes) << c.what;
    }
}

// A signal in the middle of a Save: the handler removes the temporary file
// that the save had open, and the old file stays as it was.
// A signal right after the temporary file was created, before the save
// could note its name: the handler still removes it.
TEST(EmergencySave, RemovesATemporaryFileJustCreated) {
    ScratchDir dir;
    SomeText();
    MakeFile("p.tnk", "old");
    static std::vector<std::string> left; // what the folder holds as the process would end
    Files.open = [](const char* path, int flags, mode_t mode) {
        int fd = ::open(path, flags, mode);
        if (path[0] == '.') { // the hidden temporary file
            EmergencySave();
            left = DirNames();
        }
        return fd;
    };
    Files.fsync = [](int) { return errno = EIO, -1; }; // the process would have ended
    EXPECT_FALSE(WriteFileSafely("p.tnk", reinterpret_cast<const uint8_t*>("new"), 3));
    ResetFileOps();
    EXPECT_EQ(left, (std::vector<std::string>{"p.tnk", "p.tnk.save"}));
    EXPECT_EQ(FileBytes("p.tnk"), "old");
}

TEST(EmergencySave, RemovesTheTemporaryFileOfASaveItCutShort) {
    ScratchDir dir;
    std::string bytes = SomeText();
    MakeFile("p.tnk", "old");
    static std::vector<std::string> left; // what the folder holds as the process would end
    Files.fsync = [](int) {
        EmergencySave();
        left = DirNames();
        return errno = EIO, -1;
    };
    EXPECT_FALSE(WriteFileSafely("p.tnk", reinterpret_cast<const uint8_t*>("new"), 3));
    ResetFileOps();
    EXPECT_EQ(left, (std::vector<std::string>{"p.tnk", "p.tnk.save"}));
    EXPECT_EQ(FileBytes("p.tnk"), "old");
    EXPECT_EQ(FileBytes("p.tnk.save"), bytes);
}

TEST(EmergencySave, NeverWritesOverAnExistingFile) {
    ScratchDir dir;
    std::string bytes = SomeText();
    MakeFile("p.tnk.save", "keep");
    MakeFile("p.tnk.save.1", "keep too");
    EXPECT_EQ(Said(EmergencySave()), "ternok: the text was saved to p.tnk.save.2\n");
    EXPECT_EQ(FileBytes("p.tnk.save"), "keep");
    EXPECT_EQ(FileBytes("p.tnk.save.1"), "keep too");
    EXPECT_EQ(FileBytes("p.tnk.save.2"), bytes);
}

TEST(EmergencySave, SaysSoWhenEveryNameIsTaken) {
    ScratchDir dir;
    SomeText();
    MakeFile("p.tnk.save", "x");
    for (int i = 1; i <= MaxSaveSuffix; ++i) MakeFile("p.tnk.save." + std::to_string(i), "x");
    EXPECT_EQ(Said(EmergencySave()), "ternok: the text could not be saved beside p.tnk\n");
    EXPECT_EQ(FileBytes("p.tnk.save.99"), "x");
    EXPECT_EQ(DirNames().size(), 100u);
}

TEST(EmergencySave, FailuresAreReported) {
    struct Fault {
        void (*inject)();
        const char* said;
    } faults[] = {
        {[] { Files.open = [](const char*, int, mode_t) { return errno = EACCES, -1; }; },
         "ternok: the text could not be saved beside p.tnk\n"},
        {[] {
             Files.write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
         },
         "ternok: saving the text to p.tnk.save failed; that file may be incomplete\n"},
    };
    for (const Fault& f : faults) {
        ScratchDir dir;
        SomeText();
        f.inject();
        EXPECT_EQ(Said(EmergencySave()), f.said);
        ResetFileOps();
    }
}

// The handler it runs in must leave errno as the interrupted code had it.
TEST(EmergencySave, KeepsErrno) {
    ScratchDir dir;
    SomeText();
    MakeFile("p.tnk.save", "x");
    errno = 1234;
    EmergencySave();
    EXPECT_EQ(errno, 1234);
}

// When nothing can be created beside the file (a read-only directory, every
// name taken), the home directory is next, then the temporary directory,
// with the same rule; standard error says where the text went.
TEST(EmergencySave, FallsBackToTheHomeThenTheTemporaryDirectory) {
    // Paths starting with one of these cannot be created.
    static std::vector<std::string> refused;
    struct Case {
        const char* what;
        std::vector<std::string> refuse;
        int taken_beside; // NAME.save, NAME.save.1, ... already there
        const char* name;
        const char* said;
        const char* file; // where the text is, or nullptr
    } cases[] = {
        {"beside", {}, 0, "p.tnk", "ternok: the text was saved to p.tnk.save\n", "p.tnk.save"},
        {"a directory that refuses",
         {"p.tnk"},
         0,
         "p.tnk",
         "ternok: the text could not be saved beside p.tnk; it was saved to home/p.tnk.save\n",
         "home/p.tnk.save"},
        {"every name taken",
         {},
         MaxSaveSuffix + 1,
         "p.tnk",
         "ternok: the text could not be saved beside p.tnk; it was saved to home/p.tnk.save\n",
         "home/p.tnk.save"},
        {"the last component in the home directory",
         {"sub/"},
         0,
         "sub/q.tnk",
         "ternok: the text could not be saved beside sub/q.tnk; it was saved to home/q.tnk.save\n",
         "home/q.tnk.save"},
        {"home refuses too",
         {"p.tnk", "home/"},
         0,
         "p.tnk",
         "ternok: the text could not be saved beside p.tnk; it was saved to tmp/p.tnk.save\n",
         "tmp/p.tnk.save"},
        {"nowhere",
         {"p.tnk", "home/", "tmp/"},
         0,
         "p.tnk",
         "ternok: the text could not be saved beside p.tnk, nor in home, nor in tmp\n",
         nullptr},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        mkdir("home", 0755);
        mkdir("tmp", 0755);
        mkdir("sub", 0755);
        std::string bytes = SomeText();
        std::strcpy(ProgramFileName, c.name);
        KeepTextForEmergency();
        SetEmergencyPlaces("home", "tmp");
        for (int i = 0; i < c.taken_beside; ++i)
            MakeFile(std::string(c.name) + ".save" + (i ? '.' + std::to_string(i) : ""), "x");
        refused = c.refuse;
        Files.open = [](const char* path, int flags, mode_t mode) {
            for (const std::string& r : refused)
                if (std::string(path).rfind(r, 0) == 0) return errno = EROFS, -1;
            return ::open(path, flags, mode);
        };
        EXPECT_EQ(Said(EmergencySave()), c.said) << c.what;
        if (c.file) {
            EXPECT_EQ(FileBytes(c.file), bytes) << c.what;
        }
        EXPECT_TRUE(DirNames("home").size() + DirNames("tmp").size() <= 1) << c.what;
        ResetFileOps();
    }
}

// When no copy can be written whole, the first part copy is left, and only
// that one.
TEST(EmergencySave, WhenNoCopyIsWholeOnlyTheFirstPartIsLeft) {
    ScratchDir dir;
    mkdir("home", 0755);
    mkdir("tmp", 0755);
    SomeText();
    SetEmergencyPlaces("home", "tmp");
    Files.write = [](int fd, const void* b, size_t n) -> ssize_t { // each disk full after a bit
        if (::write(fd, b, n < 10 ? n : 10) < 0) return -1;
        return errno = ENOSPC, -1;
    };
    EXPECT_EQ(Said(EmergencySave()),
              "ternok: saving the text to p.tnk.save failed; that file may be incomplete\n");
    ResetFileOps();
    EXPECT_EQ(FileBytes("p.tnk.save"), "begin     ");
    EXPECT_TRUE(DirNames("home").empty());
    EXPECT_TRUE(DirNames("tmp").empty());
}

// A copy that could not be written whole is not left beside a whole one.
TEST(EmergencySave, AnIncompleteCopyGivesWayToAWholeOne) {
    ScratchDir dir;
    mkdir("home", 0755);
    std::string bytes = SomeText();
    SetEmergencyPlaces("home", nullptr);
    Files.write = [](int fd, const void* b, size_t n) -> ssize_t { // the first copy's disk is full
        static int calls = 0;
        if (calls++ == 0) return errno = ENOSPC, -1;
        return ::write(fd, b, n);
    };
    EXPECT_EQ(
        Said(EmergencySave()),
        "ternok: the text could not be saved beside p.tnk; it was saved to home/p.tnk.save\n");
    ResetFileOps();
    EXPECT_FALSE(FileExists("p.tnk.save"));
    EXPECT_EQ(FileBytes("home/p.tnk.save"), bytes);
}
