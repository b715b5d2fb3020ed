// compiler.exe: "Phase02.tmp" and "FileName.tmp" -> the executable named in
// "FileName.tmp" (elf.h).
#include "common/diag.h"
#include "common/files.h"
#include "common/status.h"
#include "common/tokens.h"
#include "compiler/codegen.h"
#include "compiler/elf.h"
#include "compiler/parse.h"

using namespace ternok::tools;

namespace {

constexpr const char* kTokens = "Phase02.tmp";
constexpr const char* kNameFile = "FileName.tmp";
constexpr size_t kTokensLimit = 128 * 1024;
constexpr size_t kNameLimit = 79; // the environment's file names are 80-byte strings

TokenFile ReadTokens() {
    auto file = ParseTokenFile(ReadInputOrFail(kTokens, kTokensLimit));
    if (!file) Fail(kDoesNotFit, "Файл Phase02.tmp не в том виде, что пишет scaner.exe.");
    if (static_cast<int>(file->tokens.size()) > kMaxTokens) {
        const Token& t = file->tokens[kMaxTokens];
        FailAt(kTooManyTokens, file->lines, {t.line, t.col}, "лексем более 500");
    }
    return std::move(*file);
}

std::string ReadExecutableName() {
    std::string name = ReadInputOrFail(kNameFile, kNameLimit);
    // A line end is not part of the name, should a hand-made file have one.
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (name.empty() || name.find('\0') != std::string::npos)
        Fail(kCannotWrite, "В FileName.tmp нет имени исполняемого файла.");
    return name;
}

} // namespace

int main() {
    TokenFile tokens = ReadTokens();
    std::string name = ReadExecutableName();
    Program program = ParseProgram(tokens);
    MachineCode code = GenerateCode(program, kDataAddr);
    // The mode is set explicitly, whatever the umask. The longest text around
    // the name leaves it 46 columns of a line.
    WriteOutputOrFail(name, BuildElf(code.text, code.dataFileSize, code.dataMemSize), 0755,
                      NameForMessage(name, 46));
    return 0;
}
