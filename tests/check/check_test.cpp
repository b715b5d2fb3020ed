// ternok-check as a student runs it: faulty phases made here as small
// scripts around the reference tools, each one found, named and shown; the
// reference tools themselves agree over the whole corpus.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Build = BUILD_DIR;

class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "tnkcheck.XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return path_; }

    // A tool of that name: a shell script in which $REF is the reference's.
    void Tool(const std::string& name, const std::string& body) const {
        std::string file = path_ + "/" + name;
        std::ofstream(file) << "#!/bin/sh\nREF='" << Build << "/" << name << "'\n" << body << "\n";
        chmod(file.c_str(), 0755);
    }

  private:
    std::string path_;
};

struct Result {
    int status = -1;
    std::string out; // standard output and error
};

Result RunCheck(const std::string& dir, const std::string& args) {
    std::string command = "cd '" + dir + "' && '" + Build + "/ternok-check' " + args + " 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
    int status = pclose(pipe);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

// Each of `parts` in the text, in that order.
testing::AssertionResult ShowsInOrder(const std::string& text,
                                      const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& part : parts) {
        size_t found = text.find(part, at);
        if (found == std::string::npos)
            return testing::AssertionFailure() << "no \"" << part << "\" after offset " << at;
        at = found + part.size();
    }
    return testing::AssertionSuccess();
}

// ---- Faulty phases ----

struct FaultyPhase {
    const char* what;
    const char* tool;
    const char* script;
    std::vector<std::string> shown; // in the report, in this order
};

const FaultyPhase FaultyPhases[] = {
    {"PreprocessorAddsACharacter",
     "preproc.exe",
     R"("$REF" || exit $?; sed -i '2s/$/;/' Phase01.tmp)",
     {"preproc.exe:", "agree", "scaner.exe:    not in the folder",
      "compiler.exe:  not in the folder", "preproc.exe differs first on the example Factor.tnk",
      ">   2 | begin", "Phase01.tmp, line 2:", "reference: \"begin\"", "yours:     \"begin;\"",
      "status: reference 0, yours 0"}},
    {"ScannerDropsAToken",
     "scaner.exe",
     R"("$REF" || exit $?
awk '/ :=$/ && !done { done = 1; next } { print }' Phase02.tmp >t && mv t Phase02.tmp)",
     {"scaner.exe differs first on the example Factor.tnk", ">   3 |   n := 1;",
      "Phase02.tmp, line 16:", "reference: \"3 5 :=\"", "yours:     \"3 8 number 1\""}},
    {"ScannerNeverReportsAnError",
     "scaner.exe",
     R"("$REF"; exit 0)",
     {"scaner.exe differs first on status 240 on row 1:", ">   1 | begin x := 1; x := х end",
      "status: reference 240, yours 0", "the reference printed:", "Строка 1, столбец 20",
      "yours printed:"}},
    {"CompilersProgramsPrintSomethingElse",
     "compiler.exe",
     R"("$REF" "$@" || exit $?
n=$(cat FileName.tmp); mv "$n" "$n.real"
printf '#!/bin/sh\n./%s.real; s=$?; echo 42; exit $s\n' "$n" >"$n"; chmod 755 "$n")",
     {"compiler.exe differs first on the example Factor.tnk", "     10 | end",
      "the output of the program yours made, line 21:",
      "reference: (nothing: the text ends before it)", "yours:     \"42\"",
      "the program yours made ended with status 0; the reference's ended with status 0"}},
    {"CompilerHangs",
     "compiler.exe",
     "sleep 100",
     {"compiler.exe:  0 of ", " agree; given up after it ran out of time ",
      "compiler.exe differs first on the example Factor.tnk",
      "yours ran out of time (1 second) and was stopped; the reference ended with status 0"}},
    {"ScannerDiesOfASignal",
     "scaner.exe",
     R"(grep -q while Phase01.tmp && kill -SEGV $$; exec "$REF")",
     {"scaner.exe differs first on the example Factor.tnk", "yours died of signal 11",
      "; the reference ended with status 0"}},
    {"PreprocessorWritesNothing",
     "preproc.exe",
     "exit 0",
     {"preproc.exe differs first on the example Factor.tnk",
      "yours ended with status 0 but wrote no Phase01.tmp; the reference wrote one"}},
};

void PrintTo(const FaultyPhase& fault, std::ostream* out) { *out << fault.what; }

class Faulty : public testing::TestWithParam<FaultyPhase> {};

TEST_P(Faulty, IsNamedWithTheProgramAndTheDifference) {
    const FaultyPhase& fault = GetParam();
    Folder dir;
    dir.Tool(fault.tool, fault.script);
    Result r = RunCheck(dir.path(), "--count 10 --timeout 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ShowsInOrder(r.out, fault.shown)) << r.out;
    // It ran elsewhere: the folder holds the tool alone.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{fault.tool});
}

INSTANTIATE_TEST_SUITE_P(Check, Faulty, testing::ValuesIn(FaultyPhases),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- The reference ----

TEST(Check, TheReferenceToolsAgreeOverTheWholeCorpus) {
    Folder dir;
    for (const char* tool : {"preproc.exe", "scaner.exe", "compiler.exe"})
        fs::copy_file(Build + "/" + tool, dir.path() + "/" + tool);
    Result r = RunCheck(dir.path(), "");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(ShowsInOrder(r.out, {"300 random ones (--seed 1)"})) << r.out;
    // Every phase tried, and all of it agreed.
    for (const char* tool : {"preproc.exe:", "scaner.exe:", "compiler.exe:"}) {
        size_t at = r.out.find(tool);
        ASSERT_NE(at, std::string::npos) << r.out;
        int agreed = 0, tried = 0;
        ASSERT_EQ(
            std::sscanf(r.out.c_str() + at + std::strlen(tool), " %d of %d agree", &agreed, &tried),
            2)
            << r.out;
        EXPECT_GT(tried, 300) << tool;
        EXPECT_EQ(agreed, tried) << tool;
    }
}

// ---- The command line ----

TEST(Check, WrongUseIsStatusTwoAndSaysWhy) {
    Folder empty, plain;
    std::ofstream(plain.path() + "/file") << "x";
    struct {
        std::string dir, args, says;
    } const cases[] = {
        {empty.path(), "--frobnicate", "unknown option --frobnicate"},
        {empty.path(), "--count", "--count needs a value"},
        {empty.path(), "--timeout 0", "not a value for --timeout: 0"},
        {empty.path(), ". .", "only one folder"},
        {empty.path(), "", "none of preproc.exe, scaner.exe and compiler.exe is in ."},
        {plain.path(), "file", "file is not a folder"},
        {empty.path(), "--tools " + empty.path() + " .", "no reference tools in " + empty.path()},
    };
    for (const auto& c : cases) {
        Result r = RunCheck(c.dir, c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    Result help = RunCheck(empty.path(), "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: ternok-check")) << help.out;
}

} // namespace
