#include "system/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "system/file_ops.h"

namespace ternok {

namespace {

// ---- Names ----------------------------------------------------------------------

// A hidden name beside the target, so the rename stays on one file system.
std::string TempName(const std::string& target, int attempt) {
    std::size_t slash = target.rfind('/');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, base) + "." + target.substr(base) + ".ternok-" +
           std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// ---- The temporary file ----------------------------------------------------------

// The temporary file of a replace under way, so that a signal ending the
// program in the middle of it can remove it. Its name goes here before the
// file is created: a signal right after the creation still finds it.
char UnfinishedTemp[PATH_MAX];

// The first byte last: until it is in place the handler sees no name, and
// never half of one.
void RecordTemp(const std::string& temp) {
    std::memcpy(UnfinishedTemp + 1, temp.c_str() + 1, temp.size());
    std::atomic_signal_fence(std::memory_order_release);
    UnfinishedTemp[0] = temp[0];
}

int CreateTemp(const std::string& target, mode_t mode, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TempName(target, attempt);
        if (temp.size() >= sizeof UnfinishedTemp) return -1;
        RecordTemp(temp);
        int fd = Files.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        UnfinishedTemp[0] = '\0'; // not ours: never to be removed
        if (errno != EEXIST) return -1;
    }
    return -1;
}

} // namespace

// ---- Interface ---------------------------------------------------------------------

// Bits of its own are set on a file made private first, so that it is never
// open to more than they allow.
bool ReplaceFile(const char* name, const uint8_t* bytes, std::size_t n, NewFile how) {
    std::string target = name, temp;
    if (target.empty()) return false;
    int fd = CreateTemp(target, how.mode < 0 ? 0666 : 0600, temp);
    if (fd < 0) return false;
    bool ok = (how.mode < 0 || Files.fchmod(fd, static_cast<mode_t>(how.mode)) == 0) &&
              WriteAllBytes(fd, bytes, n) && (!how.sync || Files.fsync(fd) == 0);
    if (Files.close(fd) != 0) ok = false;
    if (ok && Files.rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) Files.unlink(temp.c_str());
    UnfinishedTemp[0] = '\0';
    return ok;
}

void RemoveUnfinishedTemp() {
    if (UnfinishedTemp[0] != '\0') ::unlink(UnfinishedTemp);
}

} // namespace ternok
