// compiler.exe: "Phase02.tmp" and "FileName.tmp" -> the executable named in
// "FileName.tmp" (elf.h).
#include "common/diag.h"
#include "common/files.h"
#include "common/status.h"
#include "common/tokens.h"
#include "compiler/codegen.h"
#include "compiler/elf.h"
#include "compiler/parse.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Written in place with the mode set explicitly, whatever the umask; a
// program that is still running is replaced by a new file.
void WriteExecutable(const std::string& name, const std::string& image) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (fd < 0 && errno == ETXTBSY && unlink(name.c_str()) == 0)
        fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    // The longest text around the name leaves it 46 columns of a line.
    std::string shown = NameForMessage(name, 46);
    if (fd < 0) Fail(kCannotWrite, "Не открывается файл " + shown + " для записи.");
    bool ok = fchmod(fd, 0755) == 0;
    size_t done = 0;
    while (ok && done < image.size()) {
        ssize_t n = write(fd, image.data() + done, image.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = close(fd) == 0 && ok;
    if (!ok) Fail(kCannotWrite, "Не записывается файл " + shown + ".");
}

} // namespace

int main() {
    TokenFile tokens = ReadTokens();
    std::string name = ReadExecutableName();
    Program program = ParseProgram(tokens);
    MachineCode code = GenerateCode(program, kDataAddr);
    WriteExecutable(name, BuildElf(code.text, code.dataSize));
    return 0;
}
