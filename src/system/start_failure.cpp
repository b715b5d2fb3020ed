/*
 * Works out, after a failed start, what in the program's file explains it. Both finders first
 * require a regular file, then go by the error number or the #! line and wrap the cause in a
 * StartFailure. They save errno on entry and put it back, because the probing calls in between can
 * change it.
 */
#include "system/start_failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "system/child_process.h"

namespace ternok {

namespace {

// The first line as the system reads it to start a script: "#!", blanks,
// the program, then what it is given.
struct ScriptLine {
    bool found = false;  // the file starts with "#!"
    bool cr = false;     // the line ends in CR
    std::string line;    // "#!..." without its CR and LF
    std::string program; // the program it names, without a CR after it
};

ScriptLine ReadScriptLine(const char* path) {
    ScriptLine script;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return script;
    char buf[ScriptLineSize];
    ssize_t n;
    do {
        n = read(fd, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n < 2 || buf[0] != '#' || buf[1] != '!') return script;
    std::string_view line(buf, static_cast<std::size_t>(n));
    // Without an LF in the buffer, find gives npos and all the bytes read are kept. The result
    // still holds at least "#!", so back() below has a character to look at.
    line = line.substr(0, line.find('\n'));
    script.found = true;
    script.cr = line.back() == '\r';
    if (script.cr) line.remove_suffix(1);
    script.line = line;
    std::string_view rest = line.substr(2);
    std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return script;
    // For "#! /bin/sh -e" start is 1 and the next blank is at 8, so 7 characters are taken:
    // "/bin/sh". With no blank after the name, substr stops at the end of the line.
    std::string_view program = rest.substr(start, rest.find_first_of(" \t", start) - start);
    if (!program.empty() && program.back() == '\r') program.remove_suffix(1);
    script.program = program;
    return script;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The file is there and regular: what in it kept the start from happening.
StartFailure CauseInFile(const char* path, int error) {
    if (error == EACCES)
        return MakeStartFailure(access(path, X_OK) != 0 ? StartCause::NoExecuteBit
                                                        : StartCause::Unknown);
    if (error == StartErrorNotExecutable) return MakeStartFailure(StartCause::NotAProgram);
    // The file itself is there, so "not found" points to something it needs, such as the program
    // in its #! line.
    if (error != StartErrorNotFound) return {};
    ScriptLine script = ReadScriptLine(path);
    if (!script.found || script.program.empty()) return {};
    // Asked before Exists, which gets the name without its CR and so could find the program there.
    if (script.cr) return MakeStartFailure(StartCause::WindowsLineEnds, script.line);
    if (!Exists(script.program))
        return MakeStartFailure(StartCause::MissingInterpreter, script.line);
    return {};
}

bool IsRegularFile(const char* path) {
    struct stat st;
    return path != nullptr && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

StartFailure MakeStartFailure(StartCause cause, std::string_view line) {
    StartFailure failure;
    failure.cause = cause;
    // At most 255 bytes are copied; the zeroed array supplies the NUL.
    std::size_t n = std::min(line.size(), ScriptLineSize - 1);
    std::memcpy(failure.line, line.data(), n);
    return failure;
}

StartFailure FindStartFailure(const char* path, int error) {
    int saved = errno;
    StartFailure failure;
    if (IsRegularFile(path)) failure = CauseInFile(path, error);
    errno = saved;
    return failure;
}

StartFailure FindShellStatusCause(const char* path) {
    int saved = errno;
    StartFailure failure;
    if (IsRegularFile(path)) {
        ScriptLine script = ReadScriptLine(path);
        if (script.found && script.cr)
            failure = MakeStartFailure(StartCause::WindowsLineEnds, script.line);
    }
    errno = saved;
    return failure;
}

} // namespace ternok
