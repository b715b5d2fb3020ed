/*
 * Runs one phase's tool in the emptied scratch folder and gathers what it left there. The folder
 * is filled first, with the copied files, the earlier phases' files, a link to the tool and the
 * input or a chosen fault. The tool's output is then read back, or, for the compiler, executed as
 * a second run. Setup failures are thrown as ScratchError, while a tool's own failures are
 * returned in the result.
 */
#include "check/phase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace ternok::check {

namespace {

// The argument vector the editor starts each tool with, and the executable.
constexpr const char* Blanks = "  ";

// A short write continues with the remaining bytes. A failed close counts as a failed write, since
// some errors surface only there.
void WriteFile(const std::string& path, std::string_view data) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    while (ok && !data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        ok = n > 0;
        if (ok) data.remove_prefix(static_cast<size_t>(n));
    }
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok) throw ScratchError("не записывается " + path);
}

// For the compiler, FilesOf gives a phrase for messages and not a file name, so the name comes
// from the input.
std::string OutputName(Phase phase, const PhaseInput& input) {
    return phase == Phase::Compiler ? input.exe_name : FilesOf(phase).output;
}

void SetUp(Phase phase, const std::string& tool, const PhaseInput& input,
           const std::string& folder) {
    PhaseFiles files = FilesOf(phase);
    for (const auto& [name, bytes] : input.earlier) WriteFile(folder + "/" + name, bytes);
    // symlink does not replace an existing entry, so a file already standing under the tool's name
    // ends in ScratchError.
    if (symlink(tool.c_str(), (folder + "/" + files.tool).c_str()) != 0)
        throw ScratchError("не создаётся ссылка на " + tool + " в " + folder);
    if (input.fault != Fault::InputMissing) WriteFile(folder + "/" + files.input, input.file);
    if (phase == Phase::Compiler) {
        switch (input.fault) {
        case Fault::NameMissing: break;
        case Fault::NameEmpty: WriteFile(folder + "/" + NameFile, ""); break;
        case Fault::NameTooLong: WriteFile(folder + "/" + NameFile, std::string(80, 'a')); break;
        case Fault::None:
        case Fault::InputMissing:
        case Fault::OutputIsFolder: WriteFile(folder + "/" + NameFile, input.exe_name); break;
        }
    }
    if (input.fault == Fault::OutputIsFolder &&
        mkdir((folder + "/" + OutputName(phase, input)).c_str(), 0755) != 0)
        throw ScratchError("не создаётся каталог в " + folder);
}

// lstat does not follow links, so a symbolic link under the output's name does not count as
// written.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadFile(const std::string& path, long limit) {
    std::string data;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return data;
    char buffer[65536];
    ssize_t n;
    // The limit is tested before each read, so the result can pass it by less than one buffer:
    // with 100000, two full reads give 131072 bytes.
    while (static_cast<long>(data.size()) < limit && (n = read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, static_cast<size_t>(n));
    close(fd);
    return data;
}

} // namespace

PhaseFiles FilesOf(Phase phase) {
    switch (phase) {
    case Phase::Preproc: return {"preproc.exe", "ProgText.tmp", "Phase01.tmp"};
    case Phase::Scaner: return {"scaner.exe", "Phase01.tmp", "Phase02.tmp"};
    case Phase::Compiler: return {"compiler.exe", "Phase02.tmp", "исполняемый файл"};
    }
    return {};
}

PhaseResult RunPhase(Phase phase, const std::string& tool, const PhaseInput& input,
                     const Scratch& scratch, const Limits& limits,
                     const std::vector<FolderFile>& beside) {
    const std::string& folder = scratch.run();
    // Without this, an output left by the previous run could pass for this one's.
    if (!scratch.Clear()) throw ScratchError("не очищается " + folder);
    CopyFolderFiles(beside, folder);
    SetUp(phase, tool, input, folder);
    std::vector<std::string> argv{Blanks};
    if (phase == Phase::Compiler) argv = {input.exe_name, Blanks};
    PhaseResult result;
    result.tool = RunProgram(folder, FilesOf(phase).tool, argv, scratch.streams(), limits);
    std::string output = folder + "/" + OutputName(phase, input);
    result.wrote = IsRegularFile(output);
    if (phase != Phase::Compiler && result.wrote)
        result.output = ReadFile(output, limits.file_bytes);
    // `value` is an exit status only for Exited; after a timeout it holds seconds, after a signal
    // its number.
    bool succeeded = result.tool.end.how == Ending::How::Exited && result.tool.end.value == 0;
    if (phase == Phase::Compiler && succeeded && result.wrote)
        result.program = RunProgram(folder, input.exe_name, {Blanks}, scratch.streams(), limits);
    return result;
}

} // namespace ternok::check
