// The file contract: which files each tool reads and writes, their forms,
// and the statuses for files that cannot be read, do not fit or cannot be
// written.
#include "workdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace tooltest {
namespace {

TEST(Preproc, BlanksCommentsFoldsCaseTrimsAndKeepsColumns) {
    Workdir dir;
    dir.WriteProgram({"BEGIN { Комментарий", "  на две строки } X := 1; {b}Output(X)", "", "End"});
    ASSERT_EQ(dir.Tool("preproc.exe").status, 0);
    EXPECT_EQ(dir.Read("Phase01.tmp"), "begin\n"
                                       "                  x := 1;    output(x)\n"
                                       "\n"
                                       "end\n");
}

TEST(Preproc, ReadsRecordsWithOrWithoutTheirCarriageReturns) {
    for (const char* text : {"begin\n\routput(1)\n\rend\n\r", "begin\noutput(1)\nend\n",
                             "begin\r\noutput(1)\r\nend", "begin\noutput(1)\nend"}) {
        Workdir dir;
        dir.Write("ProgText.tmp", text);
        ASSERT_EQ(dir.Tool("preproc.exe").status, 0) << text;
        EXPECT_EQ(dir.Read("Phase01.tmp"), "begin\noutput(1)\nend\n") << text;
    }
}

TEST(Preproc, TakesAtMost108RowsOf78Columns) {
    Workdir dir;
    std::vector<std::string> rows(108, "");
    rows.front() = "begin";
    rows.back() = "output(1) end";
    dir.WriteProgram(rows);
    EXPECT_EQ(dir.Tool("preproc.exe").status, 0);
    EXPECT_EQ(dir.Compile().failed, "");

    rows.push_back("");
    dir.WriteProgram(rows);
    RunResult r = dir.Tool("preproc.exe");
    EXPECT_EQ(r.status, 202);
    EXPECT_NE(r.out.find("ProgText.tmp"), std::string::npos);

    dir.Write("ProgText.tmp", "begin\n\r" + std::string(79, 'x') + "\n\r");
    EXPECT_EQ(dir.Tool("preproc.exe").status, 202);
}

TEST(Tools, InputThatCannotBeOpenedIs201) {
    Workdir dir;
    for (const char* tool : {"preproc.exe", "scaner.exe", "compiler.exe"}) {
        RunResult r = dir.Tool(tool);
        EXPECT_EQ(r.status, 201) << tool;
        EXPECT_NE(r.out.find(".tmp"), std::string::npos) << tool;
    }
    // The compiler also needs the executable's name.
    ASSERT_TRUE(dir.Scanned({"begin end"}));
    RunResult r = dir.Tool("compiler.exe");
    EXPECT_EQ(r.status, 201);
    EXPECT_NE(r.out.find("FileName.tmp"), std::string::npos);
}

TEST(Tools, OutputThatCannotBeOpenedIs203) {
    struct Case {
        const char* tool;
        const char* blocked; // a directory stands where the tool writes
    } cases[] = {{"preproc.exe", "Phase01.tmp"},
                 {"scaner.exe", "Phase02.tmp"},
                 {"compiler.exe", "Zero.com"}};
    for (const Case& c : cases) {
        Workdir dir;
        dir.WriteProgram({"begin end"});
        dir.Write("FileName.tmp", "Zero.com");
        for (const char* tool : {"preproc.exe", "scaner.exe"})
            if (std::string(tool) != c.tool) dir.Tool(tool);
        std::filesystem::remove(dir.Path(c.blocked));
        std::filesystem::create_directory(dir.Path(c.blocked));
        RunResult r = dir.Tool(c.tool);
        EXPECT_EQ(r.status, 203) << c.tool;
        EXPECT_NE(r.out.find(c.blocked), std::string::npos) << r.out;
    }
}

// A full disk shows only when the bytes are written: the tool must not
// report success on a file cut short.
TEST(Tools, AFullDiskIs203) {
    for (const char* tool : {"preproc.exe", "scaner.exe", "compiler.exe"}) {
        Workdir dir;
        dir.WriteProgram({"begin end"});
        dir.Write("FileName.tmp", "Zero.com");
        const char* out = std::string(tool) == "preproc.exe"  ? "Phase01.tmp"
                          : std::string(tool) == "scaner.exe" ? "Phase02.tmp"
                                                              : "Zero.com";
        for (const char* before : {"preproc.exe", "scaner.exe"}) {
            if (std::string(before) == tool) break;
            ASSERT_EQ(dir.Tool(before).status, 0) << before;
        }
        std::filesystem::remove(dir.Path(out));
        std::filesystem::create_symlink("/dev/full", dir.Path(out));
        RunResult r = dir.Tool(tool);
        EXPECT_EQ(r.status, 203) << tool;
        EXPECT_NE(r.out.find(out), std::string::npos) << r.out;
    }
}

// The executable's name in a message is cut to keep the line on the screen.
TEST(Compiler, ALongExecutableNameKeepsTheMessageOnOneLine) {
    Workdir dir;
    ASSERT_TRUE(dir.Scanned({"begin end"}));
    dir.Write("FileName.tmp", "nodir/" + std::string(70, 'x'));
    RunResult r = dir.Tool("compiler.exe");
    EXPECT_EQ(r.status, 203);
    EXPECT_NE(r.out.find("..."), std::string::npos) << r.out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        int columns = 0;
        for (char ch : line) columns += (ch & 0xC0) != 0x80;
        EXPECT_LT(columns, 80) << line;
    }
}

TEST(Compiler, TakesTheExecutableNameFromFileNameTmp) {
    Workdir dir;
    ASSERT_TRUE(dir.Scanned({"begin output(5) end"}));

    dir.Write("FileName.tmp", "Other.com");
    ASSERT_EQ(dir.Tool("compiler.exe", {"Ignored.com", "  "}).status, 0);
    EXPECT_TRUE(dir.Exists("Other.com"));
    EXPECT_FALSE(dir.Exists("Ignored.com"));

    dir.Write("FileName.tmp", "");
    EXPECT_EQ(dir.Tool("compiler.exe").status, 203);
    dir.Write("FileName.tmp", std::string(80, 'n'));
    EXPECT_EQ(dir.Tool("compiler.exe").status, 202);
}

TEST(Compiler, RejectsATokenFileItDidNotGetFromTheScanner) {
    Workdir dir;
    dir.Write("FileName.tmp", "Zero.com");
    for (const char* text : {"", "ternok tokens\nlines 0\ntokens 1\n1 1 begin\n",
                             "ternok tokens\nlines 1\n|begin\ntokens 1\n2 1 begin\n",
                             "ternok tokens\nlines 1\n|x\ntokens 1\n1 1 name\n",
                             "ternok tokens\nlines 1\n|x\ntokens 1\n1 1 while x\n",
                             "ternok tokens\nlines 1\n|x\ntokens 2\n1 1 begin\n"}) {
        dir.Write("Phase02.tmp", text);
        EXPECT_EQ(dir.Tool("compiler.exe").status, 202) << text;
    }
}

TEST(Tools, IgnoreTheirArguments) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, {"  "}, {"Zero.com", "  "}, {"--help", "-v", "x"}}) {
        Workdir dir;
        dir.WriteProgram({"begin output(3) end"});
        dir.Write("FileName.tmp", "Zero.com");
        for (const char* tool : {"preproc.exe", "scaner.exe", "compiler.exe"}) {
            RunResult r = dir.Tool(tool, args);
            EXPECT_EQ(r.status, 0) << tool;
            EXPECT_EQ(r.out + r.err, "") << tool;
        }
        EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out, "3\n");
    }
}

TEST(Tools, LeaveTheirFilesInPlace) {
    Workdir dir;
    ASSERT_EQ(dir.Compile({"begin output(1) end"}).failed, "");
    for (const char* name : {"ProgText.tmp", "Phase01.tmp", "Phase02.tmp", "FileName.tmp"})
        EXPECT_TRUE(dir.Exists(name)) << name;
}

} // namespace
} // namespace tooltest
