// The emergency save that the ending signals run: where the text goes, in
// which form, and that no existing file is ever written over.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "commands/emergency_save.h"
#include "commands/safe_save.h"
#include "commands/textfile.h"
#include "editor/grid.h"
#include "harness.h"
#include "ui/filenames.h"

using namespace ternok;
using namespace ternok::test;

namespace {

// A grid with text in rows 0 and 2 and the file name p.tnk.
std::string SomeText() {
    Fresh();
    FillGridWithSpaces();
    SetGrid(0, 0, "begin");
    SetGrid(2, 2, "end \xe0");
    std::strcpy(ProgramFileName, "p.tnk");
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
    EXPECT_TRUE(DirNames().empty());
}

// A signal in the middle of a Save: the handler removes the temporary file
// that the save had open, and the old file stays as it was.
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
    EXPECT_EQ(Said(EmergencySave()), "ternok: the text could not be saved to p.tnk.save.99\n");
    EXPECT_EQ(FileBytes("p.tnk.save.99"), "x");
    EXPECT_EQ(DirNames().size(), 100u);
}

TEST(EmergencySave, FailuresAreReported) {
    struct Fault {
        void (*inject)();
        const char* said;
    } faults[] = {
        {[] { Files.open = [](const char*, int, mode_t) { return errno = EACCES, -1; }; },
         "ternok: the text could not be saved to p.tnk.save\n"},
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
