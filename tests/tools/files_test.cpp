// The file contract: which files each tool reads and writes, their forms,
// and the statuses for files that cannot be read, do not fit or cannot be
// written.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "workdir.h"

namespace tooltest {
namespace {

// Runs the tools as separate programs in a Workdir and checks the files they leave, their statuses
// and their messages. Data moves from ProgText.tmp through preproc.exe to Phase01.tmp, through
// scaner.exe to Phase02.tmp, and through compiler.exe to the executable named in FileName.tmp, so
// a test must run the earlier tools or write their files itself. Status 201 stands for an input
// that cannot be opened, 202 for contents that are refused and 203 for an output that cannot be
// written. PrepareStage sets up the tests that go through Stages.
TEST(Preproc, BlanksCommentsFoldsCaseTrimsAndKeepsColumns) {
    Workdir dir;
    dir.WriteProgram({"BEGIN { Комментарий", "  на две строки } X := 1; {b}Output(X)", "", "End"});
    ASSERT_EQ(dir.Tool("preproc.exe").status, 0);
    // A comment becomes as many blanks as it had characters, so later tokens keep their columns:
    // the second row has 18 characters before "X", and "x" still has 18 blanks before it. Blanks
    // at the end of a row go, but the empty third row stays, which keeps the line numbers right.
    EXPECT_EQ(dir.Read("Phase01.tmp"), "begin\n"
                                       "                  x := 1;    output(x)\n"
                                       "\n"
                                       "end\n");
}

TEST(Preproc, ReadsRecordsWithOrWithoutTheirCarriageReturns) {
    // The carriage return may follow the line feed, precede it or be absent, and the last record
    // may lack its ending. All four forms must give the same Phase01.tmp, with a line feed after
    // every row.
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
    // The closing "end" is on row 108, so the program compiles only if that last permitted row is
    // really read.
    rows.back() = "output(1) end";
    dir.WriteProgram(rows);
    EXPECT_EQ(dir.Tool("preproc.exe").status, 0);
    EXPECT_EQ(dir.Compile().failed, "");

    // The 109th row is refused although it is empty: the limit counts rows, not text.
    rows.push_back("");
    dir.WriteProgram(rows);
    RunResult r = dir.Tool("preproc.exe");
    EXPECT_EQ(r.status, 202);
    EXPECT_NE(r.out.find("ProgText.tmp"), std::string::npos);

    dir.Write("ProgText.tmp", "begin\n\r" + std::string(79, 'x') + "\n\r");
    EXPECT_EQ(dir.Tool("preproc.exe").status, 202);
}

// A control byte in Phase01.tmp comes from a preprocessor of the student's
// own (the editor's text holds none): the scanner says so of the file, at
// its line and column, with no row of the program and no editor position.
TEST(Scanner, SaysAControlByteWasLeftInPhase01ByThePreprocessor) {
    struct Case {
        std::string lines; // Phase01.tmp
        int line, col;
        const char* says;
    } cases[] = {
        {"begin\r\noutput(1)\r\nend\r\n", 1, 6,
         "знак CR (код 13) оставил preproc.exe,\nа строки Phase01.tmp кончаются только LF."},
        {"begin\n\toutput(1)\nend\n", 2, 1, "знак TAB (код 9) оставил preproc.exe"},
        {"begin x\r:= 1 end\n", 1, 8, "CR (код 13) оставил preproc.exe,\nа управляющих знаков"},
        {std::string("begin\n  x := 1\0\nend\n", 20), 2, 9, "знак с кодом 0 оставил preproc.exe"},
    };
    Workdir dir;
    for (const Case& c : cases) {
        dir.Write("Phase01.tmp", c.lines);
        RunResult r = dir.Tool("scaner.exe");
        EXPECT_EQ(r.status, 240) << c.lines;
        EXPECT_EQ(r.out.rfind("\nPhase01.tmp, строка " + std::to_string(c.line) + ", столбец " +
                                  std::to_string(c.col) + ": ",
                              0),
                  0u)
            << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("в редакторе"), std::string::npos) << r.out;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) EXPECT_LT(Columns(line), 80) << line;
        EXPECT_FALSE(dir.Exists("Phase02.tmp"));
    }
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
    // Phase02.tmp is in place now, so the missing FileName.tmp is what stops the compiler, and the
    // message has to name it.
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
        // Runs the tools other than the one under test, to supply its input. For preproc.exe this
        // starts the scanner with no input; its result is ignored, as that case does not need it.
        for (const char* tool : {"preproc.exe", "scaner.exe"})
            if (std::string(tool) != c.tool) dir.Tool(tool);
        // The name must be free before the directory is made, since create_directory fails where a
        // file already stands. Removing a name that does not exist does no harm.
        std::filesystem::remove(dir.Path(c.blocked));
        std::filesystem::create_directory(dir.Path(c.blocked));
        RunResult r = dir.Tool(c.tool);
        EXPECT_EQ(r.status, 203) << c.tool;
        EXPECT_NE(r.out.find(c.blocked), std::string::npos) << r.out;
    }
}

// ---- Output files: ours to create, never another file written through ----

struct Stage {
    const char* tool;
    const char* output;
};

// Listed in the order the tools run. The link test takes Stages[0] to mean that nothing but the
// program text has been prepared.
const Stage Stages[] = {
    {"preproc.exe", "Phase01.tmp"}, {"scaner.exe", "Phase02.tmp"}, {"compiler.exe", "Zero.com"}};

// The files the stage's tool needs, as the tools before it leave them. Each
// output is longer than FileSizeLimit, the tools' messages are shorter.
constexpr long FileSizeLimit = 300;

// Leaves the directory as it is just before the stage's tool runs, with no file under its output
// name. An ASSERT that fails in here returns from this helper only; the calling test goes on.
void PrepareStage(const Workdir& dir, const Stage& stage) {
    std::vector<std::string> rows{"begin"};
    // The text must outgrow FileSizeLimit at the first stage already: eight rows of 53 characters
    // and a line feed, with "begin" and "end", make 442 bytes against 300. Each output prints 7,
    // as the long number is multiplied by 0.
    for (int i = 0; i < 8; ++i)
        rows.push_back("  output(7 + 0 * 12345678); output(7 + 0 * 12345678);");
    rows.push_back("end");
    dir.WriteProgram(rows);
    dir.Write("FileName.tmp", "Zero.com");
    for (const char* before : {"preproc.exe", "scaner.exe"}) {
        // Stops before the stage's own tool, so nothing runs for preproc.exe, one tool for
        // scaner.exe and two for compiler.exe.
        if (std::string(before) == stage.tool) break;
        ASSERT_EQ(dir.Tool(before).status, 0) << before;
    }
    std::filesystem::remove(dir.Path(stage.output));
}

// Uses lstat because stat would follow a symbolic link, and the link test could not tell a
// replaced link from one still in place. The check is an EXPECT since ASSERT needs a function that
// returns void.
struct stat Lstat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// A symbolic or hard link under the output's name is replaced by a new file:
// the file it leads to keeps its bytes and its mode.
TEST(Tools, ReplaceALinkUnderTheOutputNameAndLeaveItsFileAlone) {
    for (const Stage& stage : Stages) {
        for (bool symbolic : {true, false}) {
            Workdir dir;
            PrepareStage(dir, stage);
            dir.Write("victim", "keep");
            // An unusual mode, so that a tool that changed the mode through the link would be
            // noticed even if the bytes were the same.
            chmod(dir.Path("victim").c_str(), 0640);
            if (symbolic)
                std::filesystem::create_symlink("victim", dir.Path(stage.output));
            else
                std::filesystem::create_hard_link(dir.Path("victim"), dir.Path(stage.output));
            SCOPED_TRACE(std::string(stage.tool) + (symbolic ? " symbolic" : " hard"));
            EXPECT_EQ(dir.Tool(stage.tool).status, 0);
            EXPECT_EQ(dir.Read("victim"), "keep");
            EXPECT_EQ(Lstat(dir.Path("victim")).st_mode & 07777, 0640u);
            struct stat out = Lstat(dir.Path(stage.output));
            EXPECT_TRUE(S_ISREG(out.st_mode));
            // A hard link is a regular file too, so the type check above cannot show that it was
            // replaced; a different inode does.
            EXPECT_NE(out.st_ino, Lstat(dir.Path("victim")).st_ino);
        }
    }
    Workdir dir;
    // The loops look at the files but not at their use, so one full build is run as well. The
    // first four characters are the first two of the program's sixteen printed lines.
    PrepareStage(dir, Stages[0]);
    ASSERT_EQ(dir.Compile().failed, "");
    EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out.substr(0, 4), "7\n7\n");
}

// A FIFO, a device or a directory under the output's name is 203, at once,
// and stays as it was, with no temporary file beside it.
TEST(Tools, LeaveAnOutputNameThatIsNotARegularFileAlone) {
    enum Kind { Fifo, Device, Directory };
    for (const Stage& stage : Stages) {
        for (Kind kind : {Fifo, Device, Directory}) {
            Workdir dir;
            PrepareStage(dir, stage);
            std::string path = dir.Path(stage.output);
            // Opening a FIFO to write normally waits until something reads it, so a tool that
            // simply opened its output would hang. The device is character device 1, 3, the null
            // device on Linux.
            int made = kind == Fifo     ? mkfifo(path.c_str(), 0644)
                       : kind == Device ? mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3))
                                        : mkdir(path.c_str(), 0755);
            // Making a device node takes a privilege the test may not have. Only this kind is
            // passed over, so FIFOs and directories are still tested.
            if (made != 0 && kind == Device) {
                std::cout << "[ SKIPPED  ] no device node: mknod is not allowed here\n";
                continue;
            }
            ASSERT_EQ(made, 0) << path;
            struct stat before = Lstat(path);
            // Taken before the tool runs and compared afterwards, so a temporary file left beside
            // the output shows up as an extra name.
            std::vector<std::string> names = dir.Names();
            SCOPED_TRACE(std::string(stage.tool) + " kind " + std::to_string(kind));
            RunResult r = dir.Tool(stage.tool);
            EXPECT_EQ(r.signal, 0);
            EXPECT_EQ(r.status, 203);
            EXPECT_NE(r.out.find(stage.output), std::string::npos) << r.out;
            struct stat after = Lstat(path);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(dir.Names(), names);
        }
    }
}

// The program text the compiler writes for the debugger (Zero.com.txt beside
// Zero.com) is a help beside the program: where it cannot be written, or a
// file the compiler did not write has its name (a program saved as
// "Zero.com.txt"), the program is still made, that file stays as it was,
// and a line says so.
TEST(Compiler, MakesTheProgramWhereTheDebuggersTextCannotBeWritten) {
    const std::string students = "begin\n\r  output(1)\n\rend\n\r";
    for (bool folder : {true, false}) {
        Workdir dir;
        PrepareStage(dir, Stages[2]);
        if (folder)
            ASSERT_EQ(mkdir(dir.Path("Zero.com.txt").c_str(), 0755), 0);
        else
            dir.Write("Zero.com.txt", students);
        RunResult r = dir.Tool("compiler.exe");
        EXPECT_EQ(r.status, 0);
        // On a line of its own below the Compile screen's title.
        EXPECT_TRUE(r.out.starts_with("\nвнимание: ")) << r.out;
        EXPECT_NE(r.out.find("Zero.com.txt"), std::string::npos) << r.out;
        EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out.substr(0, 4), "7\n7\n");
        if (!folder) {
            EXPECT_EQ(dir.Read("Zero.com.txt"), students);
        }
    }
}

// The debugger warns of a program text newer than its executable: the
// executable is never older than the text written beside it.
TEST(Compiler, TheProgramIsNoOlderThanItsDebuggersText) {
    Workdir dir;
    PrepareStage(dir, Stages[2]);
    ASSERT_EQ(dir.Tool("compiler.exe").status, 0);
    struct timespec program = Lstat(dir.Path("Zero.com")).st_mtim;
    struct timespec text = Lstat(dir.Path("Zero.com.txt")).st_mtim;
    EXPECT_GE(std::make_pair(program.tv_sec, program.tv_nsec),
              std::make_pair(text.tv_sec, text.tv_nsec));
}

// A write that fails, on a full disk or past the file-size limit, is 203
// (not SIGXFSZ); the old output stays as it was, and no temporary file.
TEST(Tools, AFailedWriteIs203AndKeepsTheOldFile) {
    enum Fault { FullDisk, SizeLimit };
    for (const Stage& stage : Stages) {
        for (Fault fault : {FullDisk, SizeLimit}) {
            Workdir dir(256 * 1024);
            // Only the full-disk case needs the small file system of its own; the size limit is
            // set on the tool's process and works without a mount.
            if (fault == FullDisk && !dir.Mounted()) {
                std::cout << "[ SKIPPED  ] no full disk: mounting a tmpfs is not allowed here\n";
                continue;
            }
            PrepareStage(dir, stage);
            dir.Write(stage.output, "old");
            chmod(dir.Path(stage.output).c_str(), 0600);
            RunOptions options;
            // Filling the disk comes after the stage's files and the old output are written, as
            // those writes would fail on a full disk. The names are listed later still, so a file
            // added by the filling is in both lists.
            if (fault == FullDisk) dir.FillUp();
            if (fault == SizeLimit) options.file_size_limit = FileSizeLimit;
            std::vector<std::string> names = dir.Names();
            SCOPED_TRACE(std::string(stage.tool) + (fault == FullDisk ? " full" : " limit"));
            RunResult r = dir.Tool(stage.tool, {"  "}, options);
            // Going past the file-size limit raises SIGXFSZ, which ends a process by default. No
            // signal together with status 203 shows that the tool got the failure as an error from
            // the write and reported it.
            EXPECT_EQ(r.signal, 0);
            EXPECT_EQ(r.status, 203);
            EXPECT_NE(r.out.find(stage.output), std::string::npos) << r.out;
            EXPECT_EQ(dir.Read(stage.output), "old");
            EXPECT_EQ(Lstat(dir.Path(stage.output)).st_mode & 07777, 0600u);
            EXPECT_EQ(dir.Names(), names);
        }
    }
}

// The same as a full disk, for each tool in turn: a tool must not report
// success on a file cut short.
TEST(Tools, AFullDiskIs203) {
    for (const Stage& stage : Stages) {
        Workdir dir(256 * 1024);
        // Every stage here needs the mount, so the whole test is skipped, unlike the test above,
        // which still has its size-limit cases.
        if (!dir.Mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
        PrepareStage(dir, stage);
        dir.FillUp();
        RunResult r = dir.Tool(stage.tool);
        EXPECT_EQ(r.status, 203) << stage.tool;
        EXPECT_NE(r.out.find(stage.output), std::string::npos) << r.out;
        // There was no old output this time, so the name must stay free: a partial file would look
        // like a result to the next tool.
        EXPECT_FALSE(dir.Exists(stage.output)) << stage.tool;
    }
}

// An input that is not a regular file is 201 at once: a FIFO with no writer
// would keep the tool waiting for ever, a device would be read as text.
TEST(Tools, AnInputThatIsNotARegularFileIs201) {
    struct Case {
        const char* input;
        const char* tool;
    } cases[] = {{"ProgText.tmp", "preproc.exe"},
                 {"Phase01.tmp", "scaner.exe"},
                 {"Phase02.tmp", "compiler.exe"},
                 {"FileName.tmp", "compiler.exe"}};
    for (const Case& c : cases) {
        // The null device reads as an empty file, and an empty Phase02.tmp gives 202 and an empty
        // FileName.tmp 203. Status 201 therefore shows that the kind of file was checked before
        // its contents.
        for (bool fifo : {true, false}) {
            Workdir dir;
            ASSERT_TRUE(dir.Scanned({"begin end"}));
            dir.Write("FileName.tmp", "Zero.com");
            std::filesystem::remove(dir.Path(c.input));
            if (fifo)
                ASSERT_EQ(mkfifo(dir.Path(c.input).c_str(), 0644), 0);
            else
                std::filesystem::create_symlink("/dev/null", dir.Path(c.input));
            RunResult r = dir.Tool(c.tool);
            EXPECT_EQ(r.signal, 0) << c.input;
            EXPECT_EQ(r.status, 201) << c.input << (fifo ? " FIFO" : " /dev/null");
            EXPECT_NE(r.out.find(c.input), std::string::npos) << r.out;
        }
    }
}

// The executable's name in a message is cut to keep the line on the screen.
TEST(Compiler, ALongExecutableNameKeepsTheMessageOnOneLine) {
    Workdir dir;
    ASSERT_TRUE(dir.Scanned({"begin end"}));
    // The name has 76 characters, which the compiler still accepts as a name, but its directory
    // does not exist. The failure is thus 203 on opening the output, with a name too long to print
    // whole beside the message.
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
    RunOptions named;
    named.argv0 = "Ignored.com";
    ASSERT_EQ(dir.Tool("compiler.exe", {"  "}, named).status, 0);
    EXPECT_TRUE(dir.Exists("Other.com"));
    EXPECT_FALSE(dir.Exists("Ignored.com"));

    dir.Write("FileName.tmp", "");
    EXPECT_EQ(dir.Tool("compiler.exe").status, 203);
    dir.Write("FileName.tmp", std::string(80, 'n'));
    EXPECT_EQ(dir.Tool("compiler.exe").status, 202);
}

// A token file from a scanner of the student's own, each with one slip:
// 202, no executable, and a message that names the file's line and what
// was expected there, within the screen.
TEST(Compiler, NamesTheLineOfATokenFileNotInForm) {
    const std::string Good = "ternok tokens\nlines 1\n|begin output(1) end\ntokens 6\n"
                             "1 1 begin\n1 7 output\n1 13 (\n1 14 number 1\n1 15 )\n1 17 end\n";
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = Good;
        return text.replace(text.find(from), from.size(), to);
    };
    std::string crlf;
    for (char c : Good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct Case {
        std::string text;
        int line; // of Phase02.tmp
        const char* says;
    } cases[] = {
        {"", 1, "файл пуст, а первой нужна строка ternok tokens"},
        {crlf, 1, "CR (код 13): строки кончаются только LF"},
        {with("ternok", "Ternok"), 1, "нужна строка ternok tokens, а здесь «Ternok tokens»"},
        {with("lines 1", "lines one"), 2, "число строк «one»: нужно от 0 до 100000"},
        {with("lines 1", "lines 2"), 4, "tokens раньше времени: строк текста 1"},
        {with("lines 1", "lines 0"), 3, "строк текста больше, чем в заголовке lines 0"},
        {with("|begin", "begin"), 3, "нужна строка текста за |, а здесь «begin output(...»"},
        {with("tokens 6", "tokens 7"), 11, "конец файла: строк лексем 6, а в заголовке tokens 7"},
        {with("tokens 6", "tokens 5"), 10, "строк лексем больше, чем в заголовке tokens 5"},
        {Good + "\n", 11, "пустая строка после последней лексемы"},
        {with("1 13 (\n", "1 13 (\n\n"), 8, "пустая строка, а нужна лексема"},
        {with("1 14 number", "1  14 number"), 8, "<вид> [<текст>] через один пробел"},
        {with("number 1", "NAME 1"), 8, "вид лексемы NAME пишется name"},
        {with("number 1", "ident 1"), 8, "вид лексемы «ident» неизвестен: name, number"},
        {with("number 1", "number"), 8, "у лексемы number нет текста"},
        {with("1 7 output", "1 7 output x"), 6, "лексеме output текст не нужен, а здесь «x»"},
        {with("number 1", "number 1.5"), 8, "число «1.5» не из одних цифр"},
        {with("number 1", "number 9223372036854775808"), 8, "больше 9223372036854775807"},
        {with("number 1", "name od"), 8, "od - ключевое слово: его вид od, а не name"},
        {with("number 1", "name X"), 8, "имя «X» начинается не с буквы a-z"},
        {with("number 1", "name x-y"), 8, "в имени «x-y» не только a-z, 0-9 и _"},
        {with("1 1 begin", "2 1 begin"), 5, "у лексемы строка 2, а строки текста от 1 до 1"},
        {with("1 1 begin", "0 0 begin"), 5, "у лексемы строка 0, а строки считаются с 1"},
        {with("1 1 begin", "x 1 begin"), 5, "номер строки «x» не число"},
        {with("1 17 end", "1 18 end"), 10,
         "лексема в столбцах 18-20, а в строке 1 текста знаков 19"},
        {with("1 13 (", "1 900 ("), 7, "лексема в столбце 900, а в строке 1 текста знаков 19"},
        {with("1 13 (", "1 0 ("), 7, "у лексемы столбец 0, а столбцы считаются с 1"},
        {"ternok tokens\nlines 0\ntokens 1\n1 1 begin\n", 4,
         "у лексемы строка 1, а строк текста нет"},
        // What a line holds is quoted cut, so that the line stays on the screen.
        {with("number 1", std::string(200, 'w') + " 1"), 8, "вид лексемы «wwwwwwwwwwwww...»"},
        {with("number 1", "name x" + std::string(200, '-')), 8, "в имени «x------------...»"},
    };
    Workdir dir;
    dir.Write("FileName.tmp", "Zero.com");
    for (const Case& c : cases) {
        dir.Write("Phase02.tmp", c.text);
        RunResult r = dir.Tool("compiler.exe");
        EXPECT_EQ(r.status, 202) << c.text;
        EXPECT_NE(r.out.find("\nФайл Phase02.tmp не в том виде, что пишет scaner.exe:\nстрока " +
                             std::to_string(c.line) + ": "),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) EXPECT_LT(Columns(line), 80) << line;
        EXPECT_FALSE(dir.Exists("Zero.com")) << c.text;
    }
}

// A number the scanner reports as 241 never reaches the token file: in a
// hand-made one it is a file not in the scanner's form.
TEST(Compiler, TakesANumberAboveTheLargestAsAFileNotInForm) {
    Workdir dir;
    dir.Write("FileName.tmp", "Zero.com");
    for (const std::string number :
         {"9223372036854775808", "18446744073709551616", "99999999999999999999999"}) {
        std::string row = "begin output(" + number + ") end";
        dir.Write("Phase02.tmp", "ternok tokens\nlines 1\n|" + row +
                                     "\ntokens 6\n1 1 begin\n1 7 output\n1 13 (\n1 14 number " +
                                     number + "\n1 " + std::to_string(14 + number.size()) +
                                     " )\n1 " + std::to_string(16 + number.size()) + " end\n");
        EXPECT_EQ(dir.Tool("compiler.exe").status, 202) << number;
    }
    dir.Write("Phase02.tmp", "ternok tokens\nlines 1\n|begin output(09223372036854775807) end\n"
                             "tokens 6\n1 1 begin\n1 7 output\n1 13 (\n"
                             "1 14 number 09223372036854775807\n1 34 )\n1 36 end\n");
    EXPECT_EQ(dir.Tool("compiler.exe").status, 0);
    EXPECT_EQ(dir.Run(dir.Path("Zero.com")).out, "9223372036854775807\n");
}

// "begin x := <token> end" with a number or a name the scanner never writes:
// a malformed file, not a program.
TEST(Compiler, RejectsNumbersAndNamesTheScannerNeverWrites) {
    // Five tokens are declared and the fourth is left out, to be filled in by each case at column
    // 12, between ":=" and "end". The count and the columns stay right, so only the token's own
    // text can be at fault.
    const std::string Head = "ternok tokens\nlines 1\n|begin x := 1 end\ntokens 5\n"
                             "1 1 begin\n1 7 name x\n1 9 :=\n";
    const std::string Tail = "1 14 end\n";
    Workdir dir;
    dir.Write("FileName.tmp", "Zero.com");
    // A well-formed token goes first. Unless the file is accepted with it, the refusals below
    // would prove nothing about the tokens they try.
    dir.Write("Phase02.tmp", Head + "1 12 number 1\n" + Tail);
    ASSERT_EQ(dir.Tool("compiler.exe").status, 0);
    for (const std::string token :
         {"number -5", "number +5", "number 5x", "number 0x1f", "number 1.5", "name begin",
          "name od", "name 7", "name 7x", "name _x", "name X", "name x-y", "name \x8a\xe2"}) {
        dir.Write("Phase02.tmp", Head + "1 12 " + token + "\n" + Tail);
        RunResult r = dir.Tool("compiler.exe");
        EXPECT_EQ(r.status, 202) << token;
        EXPECT_NE(r.out.find("Phase02.tmp"), std::string::npos) << r.out;
    }
}

// What the environment passes: nothing but blanks, which ask for nothing.
TEST(Tools, TakeTheEnvironmentsBlanks) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, {"  "}, {" "}, {""}, {"  ", "  "}}) {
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

// Every file of the folder with its bytes.
std::map<std::string, std::string> Files(const Workdir& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : dir.Names()) files[name] = dir.Read(name);
    return files;
}

// Run by hand: --help says what the tool reads, writes and returns; any
// other argument is a usage error, 2. Neither reads or writes a file.
TEST(Tools, AnswerHelpAndRefuseOtherArgumentsChangingNoFile) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string shown; // in what the tool prints
    } cases[] = {
        {{"--help"}, 0, "Код завершения"},   {{"  ", "--help"}, 0, "Код завершения"},
        {{"x"}, UsageStatus, "x"},           {{"Zero.com", "  "}, UsageStatus, "Zero.com"},
        {{"  ", "y z"}, UsageStatus, "y z"}, {{"-O3"}, UsageStatus, "-O3"},
        {{"--"}, UsageStatus, "--"},         {{"-h"}, UsageStatus, "-h"},
    };
    struct Tool {
        const char* name;
        const char* reads;
        const char* writes;
    } tools[] = {{"preproc.exe", "ProgText.tmp", "Phase01.tmp"},
                 {"scaner.exe", "Phase01.tmp", "Phase02.tmp"},
                 {"compiler.exe", "Phase02.tmp", "FileName.tmp"}};
    Workdir dir;
    ASSERT_EQ(dir.Compile({"begin output(3) end"}).failed, "");
    // Sources the tools would rewrite differently, were they to run.
    dir.WriteProgram({"begin output(4) end"});
    dir.Write("Phase01.tmp", "begin output(5) end\n");
    const std::map<std::string, std::string> before = Files(dir);
    for (const Tool& tool : tools) {
        for (const Case& c : cases) {
            RunResult r = dir.Tool(tool.name, c.args);
            EXPECT_EQ(r.status, c.status) << tool.name << " " << c.args[0];
            EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
            if (c.status == 0) {
                for (const char* file : {tool.reads, tool.writes})
                    EXPECT_NE(r.out.find(file), std::string::npos) << tool.name << ": " << r.out;
            }
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(Files(dir) == before) << tool.name << " " << c.args[0];
        }
    }
}

// Checked after a whole successful run, when each tool has had the chance to delete the file it
// read.
TEST(Tools, LeaveTheirFilesInPlace) {
    Workdir dir;
    ASSERT_EQ(dir.Compile({"begin output(1) end"}).failed, "");
    for (const char* name : {"ProgText.tmp", "Phase01.tmp", "Phase02.tmp", "FileName.tmp"})
        EXPECT_TRUE(dir.Exists(name)) << name;
}

} // namespace
} // namespace tooltest
