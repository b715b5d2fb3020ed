// The text that New, Read and Exit throw away: kept in NAME.save (then
// NAME.save.1, ...) when it is not blank and has changed since the last New,
// Read or Save; silently, and never over an earlier copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/emergency_save.h"
#include "editor/grid.h"
#include "harness.h"
#include "shared/file_names.h"
#include "system/file_ops.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

namespace {

std::vector<int> Name(const std::string& name) {
    return std::vector<int>(40, Backspace) + Keys(name) + Enter;
}

std::string Record(const std::string& text) {
    return text + std::string(MaxX - text.size(), ' ') + "\n\r";
}

using Folder = std::map<std::string, std::string>; // name -> bytes

// The copies in a folder, with their bytes.
Folder Copies(const std::string& dir = ".") {
    Folder f;
    for (const std::string& name : DirNames(dir))
        if (name.find(".save") != std::string::npos) f[name] = FileBytes(dir + "/" + name);
    return f;
}

// The three ways to throw a text away, with the keys each one takes: Read
// opens a file that is there.
struct Discard {
    const char* what;
    std::vector<int> keys;
    void (*command)();
};
const Discard Discards[] = {
    {"New", {}, PointNew},
    {"Read", Name("other.tnk"), PointRead},
    {"Exit", {Enter}, PointQuit},
};

// Runs `make` on a blank grid, then the discard, in a folder holding
// p.tnk and other.tnk. Returns the exit status or -1.
int MakeAndDiscard(const Discard& d, std::vector<int> keys, const std::function<void()>& make) {
    MakeFile("p.tnk", "from file\n");
    MakeFile("other.tnk", "other\n");
    return RunWithKeys(std::move(keys) + d.keys, [&] {
        FillGridWithSpaces();
        make();
        d.command();
    });
}

} // namespace

// How the text came to stand in the grid, against what is kept of it as it
// goes; the command does its work whatever is kept.
TEST(UnsavedText, KeptOnlyWhenSomethingWouldBeLost) {
    struct Case {
        const char* what;
        std::vector<int> keys; // for the prompts of `make`
        std::function<void()> make;
        Folder kept;
    } cases[] = {
        {"typed", {}, [] { SetGrid(0, 0, "begin end"); }, {{"Zero.tnk.save", Record("begin end")}}},
        {"typed and erased",
         {},
         [] {
             SetGrid(0, 0, "x");
             SetGrid(0, 0, " ");
         },
         {}},
        {"saved",
         Name("p.tnk"),
         [] {
             SetGrid(0, 0, "mine");
             PointSave();
         },
         {}},
        {"saved, then changed",
         Name("p.tnk"),
         [] {
             SetGrid(0, 0, "mine");
             PointSave();
             SetGrid(2, 4, "more");
         },
         {{"p.tnk.save", Record("mine") + Record("") + Record("    more")}}},
        {"saved, changed and changed back",
         Name("p.tnk"),
         [] {
             SetGrid(0, 0, "mine");
             PointSave();
             SetGrid(0, 0, "MINE");
             SetGrid(0, 0, "mine");
         },
         {}},
        {"read", Name("p.tnk"), [] { PointRead(); }, {}},
        {"read, then changed",
         Name("p.tnk"),
         [] {
             PointRead();
             SetGrid(0, 0, "\xe0");
         },
         {{"p.tnk.save", Record("\xe0rom file")}}},
        // Nothing keeps what went to a device.
        {"saved to a device through a link",
         Name("dev.tnk"),
         [] {
             symlink("/dev/null", "dev.tnk");
             SetGrid(0, 0, "gone");
             PointSave();
         },
         {{"dev.tnk.save", Record("gone")}}},
    };
    for (const Discard& d : Discards)
        for (const Case& c : cases) {
            ScratchDir dir;
            int status = MakeAndDiscard(d, c.keys, c.make);
            EXPECT_EQ(Copies(), c.kept) << d.what << " over a text " << c.what;
            EXPECT_EQ(status, d.command == PointQuit ? 0 : -1) << d.what << ", " << c.what;
            if (d.command == PointNew) {
                EXPECT_EQ(LastNonBlankRow(), -1) << c.what;
            }
            if (d.command == PointRead) {
                EXPECT_EQ(GridRow(0), "other") << c.what;
            }
        }
}

// A Read that does not replace the text, and an Exit not confirmed, keep
// nothing: the text is still there.
TEST(UnsavedText, NothingIsKeptWhileTheTextStays) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        void (*command)();
        std::function<void()> fault;
    } cases[] = {
        {"Read cancelled", {Esc}, PointRead, nullptr},
        {"Read of a missing file", Name("none.tnk") + Enter, PointRead, nullptr},
        {"Read failing part way", Name("other.tnk") + Enter, PointRead,
         [] { Files.read = [](int, void*, size_t) -> ssize_t { return errno = EIO, -1; }; }},
        {"Exit cancelled", {Esc}, PointQuit, nullptr},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        MakeFile("other.tnk", "other\n");
        RunWithKeys(c.keys, [&] {
            FillGridWithSpaces();
            SetGrid(0, 0, "mine");
            if (c.fault) c.fault();
            c.command();
        });
        ResetFileOps();
        EXPECT_EQ(GridRow(0), "mine") << c.what;
        EXPECT_EQ(Copies(), Folder{}) << c.what;
    }
}

// A copy is never written over, and none is made of a text that the newest
// copy of its name (the one written last) holds already.
TEST(UnsavedText, EachCopyANewNameButNoneTwiceInARow) {
    ScratchDir dir;
    auto discard = [](const char* text) {
        RunWithKeys({}, [&] {
            FillGridWithSpaces();
            SetGrid(0, 0, text);
            PointNew();
        });
    };
    MakeFile("Zero.tnk.save", "not a copy of ours");
    discard("a");
    discard("a");
    discard("b");
    discard("a");
    EXPECT_EQ(Copies(), (Folder{{"Zero.tnk.save", "not a copy of ours"},
                                {"Zero.tnk.save.1", Record("a")},
                                {"Zero.tnk.save.2", Record("b")},
                                {"Zero.tnk.save.3", Record("a")}}));
    // The newest by its time, not by its number.
    timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 60, 0}};
    utimensat(AT_FDCWD, "Zero.tnk.save.2", later, 0);
    discard("b");
    discard("a");
    EXPECT_EQ(Copies().size(), 5u);
    EXPECT_EQ(FileBytes("Zero.tnk.save.4"), Record("a"));
}

// Fifty presses of New over fifty changed texts: fifty copies, numbered as
// the emergency save numbers them, each with its own text.
TEST(UnsavedText, FiftyDiscardsFiftyCopies) {
    ScratchDir dir;
    for (int i = 0; i < 50; ++i)
        RunWithKeys({}, [&] {
            FillGridWithSpaces();
            SetGrid(0, 0, "text " + std::to_string(i));
            PointNew();
        });
    Folder copies = Copies();
    ASSERT_EQ(copies.size(), 50u);
    EXPECT_EQ(copies["Zero.tnk.save"], Record("text 0"));
    for (int i = 1; i < 50; ++i)
        EXPECT_EQ(copies["Zero.tnk.save." + std::to_string(i)],
                  Record("text " + std::to_string(i)));
}

// Where no copy can be made beside the file, it goes where the emergency
// save would put it; where none can be made at all, or only in part, the
// command still does its work and shows exactly what it shows otherwise.
TEST(UnsavedText, ACopyFallsBackAndAFailureChangesNothing) {
    static std::vector<std::string> refused; // paths that start so cannot be created
    struct Case {
        const char* what;
        std::vector<std::string> refuse;
        bool disk_full;
        Folder beside, home;
    } cases[] = {
        {"beside", {}, false, {{"Zero.tnk.save", Record("mine")}}, {}},
        {"a folder that refuses",
         {"Zero.tnk.save"},
         false,
         {},
         {{"Zero.tnk.save", Record("mine")}}},
        {"nowhere", {"Zero.tnk.save", "home/", "tmp/"}, false, {}, {}},
        // The part copy stays, as the emergency save leaves it.
        {"a full disk", {}, true, {{"Zero.tnk.save", ""}}, {}},
    };
    for (const Discard& d : Discards) {
        ScreenImage first;
        for (const Case& c : cases) {
            ScratchDir dir;
            mkdir("home", 0755);
            mkdir("tmp", 0755);
            refused = c.refuse;
            int status = MakeAndDiscard(d, {}, [&] {
                SetGrid(0, 0, "mine");
                SetEmergencyPlaces("home", "tmp");
                Files.open = [](const char* path, int flags, mode_t mode) {
                    for (const std::string& r : refused)
                        if (std::string(path).rfind(r, 0) == 0) return errno = EROFS, -1;
                    return ::open(path, flags, mode);
                };
                if (c.disk_full)
                    Files.write = [](int, const void*, size_t) -> ssize_t {
                        return errno = ENOSPC, -1;
                    };
            });
            ResetFileOps();
            std::string what = std::string(d.what) + ", " + c.what;
            EXPECT_EQ(Copies(), c.beside) << what;
            EXPECT_EQ(Copies("home"), c.home) << what;
            EXPECT_EQ(Copies("tmp"), Folder{}) << what;
            EXPECT_EQ(status, d.command == PointQuit ? 0 : -1) << what;
            EXPECT_EQ(GridRow(0), d.command == PointNew    ? ""
                                  : d.command == PointRead ? "other"
                                                           : "mine")
                << what;
            if (&c == &cases[0]) first = con::screen();
            EXPECT_TRUE(std::memcmp(first.cells, con::screen().cells, sizeof first.cells) == 0)
                << what;
        }
    }
}
