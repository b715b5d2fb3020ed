// compiler.exe: "Phase02.tmp" and "FileName.tmp" -> the executable named in
// "FileName.tmp" (elf.h), and the program text for the debugger beside it
// (source_text.h); with -S also the listing (listing.h).
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "common/diag.h"
#include "common/files.h"
#include "common/internal_error.h"
#include "common/program_text.h"
#include "common/status.h"
#include "common/tokens.h"
#include "compiler/codegen.h"
#include "compiler/elf.h"
#include "compiler/listing.h"
#include "compiler/options.h"
#include "compiler/parse.h"
#include "compiler/source_text.h"
#include "compiler/warnings.h"

using namespace ternok::tools;

namespace {

constexpr const char* Tokens = "Phase02.tmp";
constexpr const char* NameFile = "FileName.tmp";
constexpr size_t TokensLimit = 128 * 1024;
constexpr size_t NameLimit = 79; // the environment's file names are 80-byte strings
// The passes over the program tree recurse as deep as the program nests (a
// bracket, a unary minus, a loop in a loop), which the 500 tokens bound; the
// deepest programs take about 128 KiB. On a stack of this size they never
// run out, whatever ulimit -s says; it is the usual limit, under which they
// need no thread.
constexpr size_t CompilerStack = 8 * 1024 * 1024;

// A scanner of the student's own may write the file: the message names the
// line that parts from the form and what was expected there.
TokenFile ReadTokens() {
    auto file = ParseTokenFile(ReadInputOrFail(Tokens, TokensLimit));
    if (auto* fault = std::get_if<TokenFileFault>(&file)) {
        std::string message = "Файл Phase02.tmp не в том виде, что пишет scaner.exe:\nстрока ";
        message += std::to_string(fault->line);
        message += ": ";
        message += fault->what;
        Fail(DoesNotFit, message);
    }
    return std::move(std::get<TokenFile>(file));
}

// Only a hand-made token file can hold more than the scanner lets through.
void NotTooManyTokens(const TokenFile& file, const std::vector<std::string>& rows) {
    if (static_cast<int>(file.tokens.size()) <= MaxTokens) return;
    const Token& t = file.tokens[MaxTokens];
    FailAt(TooManyTokens, rows, {t.line, t.col}, TooManyTokensWhat);
}

std::string ReadExecutableName() {
    std::string name = ReadInputOrFail(NameFile, NameLimit);
    // A line end is not part of the name, should a hand-made file have one.
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (name.empty() || name.find('\0') != std::string::npos)
        Fail(CannotWrite, "В FileName.tmp нет имени исполняемого файла.");
    return name;
}

// The text for the debugger is a help beside the program, not part of it: a
// folder where it cannot be written still gets its program, and so does one
// where a file of the student's has its name; a line says what the debugger
// will show.
void WriteSourceText(const std::string& name, const std::vector<std::string>& rows) {
    constexpr int NameColumns = 17;    // what the longer line leaves of 80
    std::string line = "\nвнимание: "; // on a line of its own, as every message
    switch (WriteDebugText(name, rows)) {
    case TextResult::Written: return;
    case TextResult::NotOurs:
        line += NameForMessage(name, NameColumns);
        line += " не от компилятора и оставлен, отладчик покажет его";
        break;
    case TextResult::CannotWrite:
        line += "не записывается ";
        line += NameForMessage(name, NameColumns);
        line += ", отладчик не покажет текст программы";
        break;
    }
    std::fputs((line + "\n").c_str(), stdout);
}

} // namespace

int Compile(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    TokenFile tokens = ReadTokens();
    std::vector<std::string> typed = TypedRows(tokens.lines);
    NotTooManyTokens(tokens, typed);
    std::string name = ReadExecutableName();
    Program program = ParseProgram(tokens, typed);
    MachineCode code =
        options.plain ? GeneratePlainCode(program, DataAddr) : GenerateCode(program, DataAddr);
    // The mode is set explicitly, whatever the umask. The longest text around
    // the name leaves it 46 columns of a line.
    std::string text_name = DebugTextName(name);
    WriteOutputOrFail(name, BuildElf(code, DebugSource(text_name)), 0755, NameForMessage(name, 46));
    std::vector<std::string> rows = SourceRows(typed);
    WriteSourceText(text_name, rows);
    // The debugger warns of a text newer than its program, comparing whole
    // seconds; the program is made newer than the text it was just given.
    utimensat(AT_FDCWD, name.c_str(), nullptr, 0);
    if (options.listing) {
        std::string listing = ListingName(name);
        WriteOutputOrFail(listing, Listing(code, rows, CodeAddr, options.plain), DefaultFileMode(),
                          NameForMessage(listing, 46));
    }
    // Only once the executable stands, so that a failure is never pushed
    // down the screen by them.
    std::fputs(NeverAssignedWarnings(program, typed).c_str(), stdout);
    return 0;
}

int main(int argc, char** argv) {
    return RunTool("compiler.exe", Compile, argc, argv, CompilerStack);
}
