// ternok-check as a student runs it: faulty phases made here as small
// scripts around the reference tools, or phases of one's own (own/) making
// the slips students make most, each one found, named and shown; the
// reference tools themselves agree over the whole corpus, and so do the
// phases of one's own without a slip and a tool that needs the files beside
// it.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Build = BUILD_DIR;
const std::string Own = OWN_DIR;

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

    // A tool of that name: a shell script in which $REF is the reference's
    // and $OWN the folder of the phases of one's own.
    void Tool(const std::string& name, const std::string& body) const {
        File(name, "#!/bin/sh\nREF='" + Build + "/" + name + "'\nOWN='" + Own + "'\n" + body + "\n",
             0755);
    }

    // `name` may hold a folder ("src/lexer"): it is made.
    void File(const std::string& name, const std::string& bytes, mode_t mode) const {
        std::string file = path_ + "/" + name;
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file) << bytes;
        chmod(file.c_str(), mode);
    }

    // Each file's name, mode and bytes.
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> contents;
        for (const auto& entry : fs::directory_iterator(path_)) {
            std::ostringstream bytes;
            bytes << std::oct << static_cast<unsigned>(entry.status().permissions()) << " "
                  << std::ifstream(entry.path()).rdbuf();
            contents[entry.path().filename().string()] = bytes.str();
        }
        return contents;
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

// The lines of the report longer than an 80-column terminal takes, but for
// what it quotes: a program's rows, a file's lines, what a tool printed, and
// the folders' paths.
testing::AssertionResult FitsTheTerminal(const std::string& report) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        bool quoted =
            line.find(" | ") != std::string::npos || line.find('"') != std::string::npos ||
            line.starts_with("Проверка трансляторов из ") || line.starts_with("по эталонным из ");
        size_t columns = 0;
        for (char c : line) columns += (c & 0xC0) != 0x80;
        if (!quoted && columns >= 80)
            return testing::AssertionFailure() << columns << " columns: " << line;
    }
    return testing::AssertionSuccess();
}

// ---- Faulty phases ----

struct OtherFile {
    std::string name, bytes;
    mode_t mode;
};

struct FaultyPhase {
    const char* what;
    const char* tool;
    const char* script;
    std::vector<std::string> shown;     // in the report, in this order
    std::vector<OtherFile> beside = {}; // in the folder with the tool
    // A tool of one's own in Python may take more than a second to start on
    // a loaded machine; only the one that hangs needs the shortest limit.
    int timeout = 10;
};

const FaultyPhase FaultyPhases[] = {
    {"PreprocessorAddsACharacter",
     "preproc.exe",
     R"("$REF" || exit $?; sed -i '2s/$/;/' Phase01.tmp)",
     {"preproc.exe:", "совпадает с эталоном на", "scaner.exe:    в каталоге нет",
      "compiler.exe:  в каталоге нет", "Первое расхождение preproc.exe — пример Factor.tnk:",
      ">   2 | begin", "Phase01.tmp, строка 2:", "эталон: \"begin\"", "ваш:    \"begin;\"",
      "код завершения: эталон 0, ваш 0"}},
    {"ScannerDropsAToken",
     "scaner.exe",
     R"("$REF" || exit $?
awk '/ :=$/ && !done { done = 1; next } { print }' Phase02.tmp >t && mv t Phase02.tmp)",
     {"Первое расхождение scaner.exe — пример Factor.tnk:", ">   3 |   n := 1;",
      "Phase02.tmp, строка 16:", "эталон: \"3 5 :=\"", "ваш:    \"3 8 number 1\""}},
    {"ScannerNeverReportsAnError",
     "scaner.exe",
     R"("$REF"; exit 0)",
     {"Первое расхождение scaner.exe — код 240 в строке 1:", ">   1 | begin x := 1; x := х end",
      "код завершения: эталон 240, ваш 0", "эталон напечатал:", "Строка 1, столбец 20",
      "ваш напечатал:"}},
    {"CompilersProgramsPrintSomethingElse",
     "compiler.exe",
     R"("$REF" "$@" || exit $?
n=$(cat FileName.tmp); mv "$n" "$n.real"
printf '#!/bin/sh\n./%s.real; s=$?; echo 42; exit $s\n' "$n" >"$n"; chmod 755 "$n")",
     {"Первое расхождение compiler.exe — пример Factor.tnk:", "     10 | end",
      "вывод программы вашего компилятора, строка 21:", "эталон: (нет: текст кончился раньше)",
      "ваш:    \"42\"", "строк в выводе программы: эталон 20, ваша 21",
      "код завершения программы: эталон 0, ваша 0"}},
    {"CompilerHangs",
     "compiler.exe",
     "sleep 100",
     {"compiler.exe:  совпадает с эталоном на 0 из ",
      "\n               снят после 3 превышений времени; не проверено: ",
      "Первое расхождение compiler.exe — пример Factor.tnk:",
      "  ваш не уложился в 1 с и остановлен\n  эталон завершился с кодом 0\n"},
     {},
     1},
    {"ScannerDiesOfASignal",
     "scaner.exe",
     R"(grep -q while Phase01.tmp && kill -SEGV $$; exec "$REF")",
     {"Первое расхождение scaner.exe — пример Factor.tnk:",
      "  ваш завершён сигналом 11 (SIGSEGV: обращение к чужой памяти)\n"
      "  эталон завершился с кодом 0\n"}},
    // The last translation's Phase01.tmp in the folder does not stand in
    // for the one it did not write.
    {"PreprocessorWritesNothing",
     "preproc.exe",
     "exit 0",
     {"Первое расхождение preproc.exe — пример Factor.tnk:",
      "ваш завершился с кодом 0, но не записал Phase01.tmp; эталон записал"},
     {{"Phase01.tmp", "begin\nend\n", 0644}}},
    {"ScannerStartsAHelperThatIsNotThere",
     "scaner.exe",
     "./lexer",
     {"Первое расхождение scaner.exe — пример Factor.tnk:", "код завершения: эталон 0, ваш 127",
      "Код 127 обычно даёт командный интерпретатор, когда не находит команду",
      "ваш напечатал в поток ошибок:", "lexer: not found"}},
    {"ScannerStartsAHelperThatCannotRun",
     "scaner.exe",
     "./lexer",
     {"Первое расхождение scaner.exe — пример Factor.tnk:", "код завершения: эталон 0, ваш 126",
      "Код 126 обычно даёт командный интерпретатор, когда команда найдена, но", "chmod +x"},
     {{"lexer", "#!/bin/sh\nexit 0\n", 0644}}},
    // The heading says that the folder of the helper is not there.
    {"ScannerStartsAHelperInAFolder",
     "scaner.exe",
     "exec src/lexer",
     {"Не копируются подкаталоги (1):\n  src/.\n"
      "  Ваш транслятор найдёт в них файл только по полному пути.\n",
      "scaner.exe:    совпадает с эталоном на 0 из ", "код завершения: эталон 0, ваш 127"},
     {{"src/lexer", "#!/bin/sh\nexit 0\n", 0755}}},
    // Phases of one's own, each with a slip the corpus has a program for.
    {"OwnPreprocessorNestsComments",
     "preproc.exe",
     R"(exec python3 "$OWN/preproc.py" nest)",
     {"Первое расхождение preproc.exe — { внутри комментария:", ">   1 | begin { a { b } x := 1;",
      "код завершения: эталон 0, ваш 242"}},
    {"OwnPreprocessorBlanksAStrayBrace",
     "preproc.exe",
     R"(exec python3 "$OWN/preproc.py" stray)",
     {"Первое расхождение preproc.exe — } после комментария:", "Phase01.tmp, строка 1:",
      "эталон: \"begin x := 1           c } end\"", "ваш:    \"begin x := 1           c   end\""}},
    {"OwnPreprocessorLowersRussianCapitals",
     "preproc.exe",
     R"(exec python3 "$OWN/preproc.py" cyrillic)",
     {"Первое расхождение preproc.exe — знаки 33–255 вне комментария:", "Phase01.tmp, строка 3:",
      "эталон: \"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабв",
      "ваш:    \"абвгдежзийклмнопрстуфхцчшщъыьэюяабв"}},
    {"OwnPreprocessorLeavesRowsInsideAComment",
     "preproc.exe",
     R"(exec python3 "$OWN/preproc.py" middle)",
     {"Первое расхождение preproc.exe — комментарий на нескольких строках:",
      "Phase01.tmp, строка 2:", "эталон: \"\"", "ваш:    \"  НА ЧЕТЫРЁХ строках: begin end\""}},
    {"OwnScannerFindsKeywordsInNames",
     "scaner.exe",
     R"(exec python3 "$OWN/scaner.py" prefix)",
     {"Первое расхождение scaner.exe — имена, похожие на ключевые слова:",
      "эталон: \"1 7 name dox\"", "ваш:    \"1 7 do\""}},
    {"OwnScannerTakesAnOperatorWithBlanksInside",
     "scaner.exe",
     R"(exec python3 "$OWN/scaner.py" apart)",
     {"Первое расхождение scaner.exe — знаки из двух символов и через пробел:",
      "эталон: \"1 15 :\"", "ваш:    \"1 15 :=\""}},
    {"OwnScannerCountsDigits",
     "scaner.exe",
     R"(exec python3 "$OWN/scaner.py" digits)",
     {"Первое расхождение scaner.exe — числа на пределе:", "код завершения: эталон 0, ваш 241"}},
    {"OwnScannerWrapsANumber",
     "scaner.exe",
     R"(exec python3 "$OWN/scaner.py" wrap)",
     {"Первое расхождение scaner.exe — число 99999999999999999999:",
      "код завершения: эталон 241, ваш 0"}},
    {"OwnScannerRefusesUnderscores",
     "scaner.exe",
     R"(exec python3 "$OWN/scaner.py" underscore)",
     {"Первое расхождение scaner.exe — имена, похожие на ключевые слова:",
      "код завершения: эталон 0, ваш 240"}},
    {"OwnCompilerTrapsOnTheSmallestByMinusOne",
     "compiler.exe",
     R"(exec python3 "$OWN/compiler.py" mindiv "$REF" "$@")",
     {"Первое расхождение compiler.exe — деление -9223372036854775808 на -1:",
      "  программа эталонного компилятора завершилась с кодом 0,\n"
      "  вашего — завершена сигналом 8 (SIGFPE: обычно деление на ноль)\n"}},
    {"OwnCompilerKnowsNamesByTheirStart",
     "compiler.exe",
     R"(exec python3 "$OWN/compiler.py" names "$REF" "$@")",
     {"Первое расхождение compiler.exe — длинные имена, разные только в конце:",
      "вывод программы вашего компилятора, строка 1:", "эталон: \"1\"", "ваш:    \"4\""}},
};

void PrintTo(const FaultyPhase& fault, std::ostream* out) { *out << fault.what; }

class Faulty : public testing::TestWithParam<FaultyPhase> {};

TEST_P(Faulty, IsNamedWithTheProgramAndTheDifference) {
    const FaultyPhase& fault = GetParam();
    Folder dir;
    dir.Tool(fault.tool, fault.script);
    for (const OtherFile& f : fault.beside) dir.File(f.name, f.bytes, f.mode);
    auto before = dir.Contents();
    Result r = RunCheck(dir.path(), "--count 10 --timeout " + std::to_string(fault.timeout));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ShowsInOrder(r.out, fault.shown)) << r.out;
    EXPECT_TRUE(FitsTheTerminal(r.out)) << r.out;
    // It ran elsewhere: the folder is as it was.
    EXPECT_EQ(dir.Contents(), before);
}

INSTANTIATE_TEST_SUITE_P(Check, Faulty, testing::ValuesIn(FaultyPhases),
                         [](const auto& info) { return std::string(info.param.what); });

// Each phase's count line: how many programs it agreed on, of how many tried.
testing::AssertionResult AgreesOnAll(const std::string& out, const std::string& tool,
                                     int at_least) {
    size_t at = out.find(tool + ":");
    if (at == std::string::npos) return testing::AssertionFailure() << "no " << tool;
    int agreed = 0, tried = 0;
    if (std::sscanf(out.c_str() + at + tool.size() + 1, " совпадает с эталоном на %d из %d",
                    &agreed, &tried) != 2)
        return testing::AssertionFailure() << "no count for " << tool;
    if (tried < at_least || agreed != tried)
        return testing::AssertionFailure() << tool << ": " << agreed << " of " << tried;
    return testing::AssertionSuccess();
}

// The phases of one's own without their slips: the corpus holds nothing
// that only the reference's way of doing a phase gets right.
TEST(Check, PhasesOfOnesOwnAgree) {
    Folder dir;
    dir.Tool("preproc.exe", R"(exec python3 "$OWN/preproc.py")");
    dir.Tool("scaner.exe", R"(exec python3 "$OWN/scaner.py")");
    dir.Tool("compiler.exe", R"(exec python3 "$OWN/compiler.py" "$REF" "$@")");
    Result r = RunCheck(dir.path(), "--count 10");
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char* tool : {"preproc.exe", "scaner.exe", "compiler.exe"})
        EXPECT_TRUE(AgreesOnAll(r.out, tool, 60)) << r.out;
}

// ---- The student's folder ----

// As in the editor, a tool finds the files beside it, and the files the
// phases before it wrote in this translation. Its writes there reach only
// the copies.
TEST(Check, AToolFindsTheFilesBesideIt) {
    Folder dir;
    dir.Tool("scaner.exe", R"(grep -qx begin keywords.txt || exit 201
echo ran >>scan.log
exec ./lexer)");
    dir.File("lexer", "#!/bin/sh\nexec '" + Build + "/scaner.exe'\n", 0755);
    dir.File("keywords.txt", "begin\nend\n", 0444);
    dir.File("scan.log", "old\n", 0644);
    // The compiler of a full translation has the preprocessor's files too.
    dir.Tool("compiler.exe", R"(case $(cat FileName.tmp 2>/dev/null) in
Factor.com) [ -f ProgText.tmp ] && [ -f Phase01.tmp ] || exit 99 ;;
esac
exec "$REF" "$@")");
    dir.File("Factor.com", "not this one", 0755);
    auto before = dir.Contents();
    Result r = RunCheck(dir.path(), "--count 10");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(ShowsInOrder(
        r.out, {"копии файлов из их каталога (3):\n  keywords.txt, lexer, scan.log.\n"}))
        << r.out;
    EXPECT_TRUE(AgreesOnAll(r.out, "scaner.exe", 50)) << r.out;
    EXPECT_TRUE(AgreesOnAll(r.out, "compiler.exe", 50)) << r.out;
    EXPECT_EQ(dir.Contents(), before);
}

// ---- The reference ----

TEST(Check, TheReferenceToolsAgreeOverTheWholeCorpus) {
    Folder dir;
    for (const char* tool : {"preproc.exe", "scaner.exe", "compiler.exe"})
        fs::copy_file(Build + "/" + tool, dir.path() + "/" + tool);
    Result r = RunCheck(dir.path(), "");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(ShowsInOrder(r.out, {"случайных: 300, --seed 1"})) << r.out;
    // Every phase tried, and all of it agreed.
    for (const char* tool : {"preproc.exe", "scaner.exe", "compiler.exe"})
        EXPECT_TRUE(AgreesOnAll(r.out, tool, 301)) << r.out;
}

// A reference that fails on a program (with its last resort's 70 here) is
// no measure of the student's tool there: the program is named and left out.
TEST(Check, AProgramTheReferenceFailsOnIsLeftOut) {
    Folder reference, dir;
    for (const char* tool : {"preproc.exe", "compiler.exe"})
        fs::copy_file(Build + "/" + tool, reference.path() + "/" + tool);
    reference.Tool("scaner.exe", R"(grep -q while Phase01.tmp && exit 70; exec "$REF")");
    fs::copy_file(Build + "/scaner.exe", dir.path() + "/scaner.exe");
    Result r = RunCheck(dir.path(), "--count 0 --tools " + reference.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(AgreesOnAll(r.out, "scaner.exe", 30)) << r.out;
    EXPECT_TRUE(ShowsInOrder(r.out, {"ternok-check: сбой эталонного транслятора на программе\n"
                                     "  «пример Factor.tnk»: она не в счёт"}))
        << r.out;
}

// ---- The command line ----

TEST(Check, WrongUseIsStatusTwoAndSaysWhy) {
    Folder empty, plain;
    std::ofstream(plain.path() + "/file") << "x";
    struct {
        std::string dir, args, says;
    } const cases[] = {
        {empty.path(), "--frobnicate", "неизвестный параметр --frobnicate"},
        {empty.path(), "--count", "после --count нужно значение"},
        {empty.path(), "--timeout 0", "неверное значение --timeout: 0"},
        {empty.path(), ". .", "каталог можно указать только один"},
        {empty.path(), "", "в . нет ни preproc.exe, ни scaner.exe, ни compiler.exe"},
        {plain.path(), "file", "file — не каталог"},
        {empty.path(), "--tools " + empty.path() + " .",
         "нет эталонных трансляторов в " + empty.path()},
    };
    for (const auto& c : cases) {
        Result r = RunCheck(c.dir, c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    Result help = RunCheck(empty.path(), "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Использование: ternok-check")) << help.out;
}

} // namespace
