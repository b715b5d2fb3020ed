#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "common/diag.h"
#include "common/status.h"

namespace ternok::tools {

// ---- Reading ----

ReadResult ReadWholeFile(const char* name, size_t limit, std::string& out) {
    // O_NONBLOCK: a FIFO would otherwise keep open() waiting for a writer.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ReadResult::CannotOpen;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadResult::CannotOpen;
    }
    // As much room as the file takes, and one byte more to see its end: a
    // buffer of the whole limit costs a page fault for each of its pages.
    size_t room = std::min(limit, static_cast<size_t>(std::max<off_t>(st.st_size, 0))) + 1;
    out.assign(room, '\0');
    size_t got = 0;
    bool failed = false;
    while (got < limit + 1) {
        if (got == out.size()) out.resize(std::min(limit + 1, 2 * out.size()));
        ssize_t n = read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (failed) return ReadResult::CannotOpen;
    out.resize(got);
    return got > limit ? ReadResult::TooLarge : ReadResult::Ok;
}

std::string ReadInputOrFail(const char* name, size_t limit) {
    std::string data;
    switch (ReadWholeFile(name, limit, data)) {
    case ReadResult::Ok: return data;
    case ReadResult::CannotOpen:
        Fail(CannotRead, std::string("Не открывается файл ") + name + " для чтения.");
    case ReadResult::TooLarge: break;
    }
    Fail(DoesNotFit, std::string("Файл ") + name + " не помещается в буфер.");
}

// ---- Writing ----

namespace {

// Only what is missing or is a regular file or a symbolic link may be
// replaced: a device, a FIFO or a directory under the name is not ours.
bool MayReplace(const std::string& name) {
    struct stat st {};
    if (lstat(name.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The signals that end a tool while it writes are held back until the
// temporary file is renamed or removed, so none is left behind.
class HeldSignals {
  public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&held, s);
        sigprocmask(SIG_BLOCK, &held, &saved_);
    }
    ~HeldSignals() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t saved_;
};

} // namespace

mode_t DefaultFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

WriteResult ReplaceFile(const std::string& name, std::string_view data, mode_t mode) {
    // Past a file-size limit, write() is to fail with EFBIG, not to kill us.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!MayReplace(name)) return WriteResult::CannotOpen;
    HeldSignals held;
    std::string temp = name + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return WriteResult::CannotOpen;
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, data);
    ok = close(fd) == 0 && ok;
    // The old file goes before the new one takes its name: a rename over a
    // file makes the file system write the new one out at once, which costs
    // a tool three times what all the rest of its writing does. The files
    // are made again at each Compile, so none of it need outlive a crash.
    ok = ok && (unlink(name.c_str()) == 0 || errno == ENOENT);
    ok = ok && rename(temp.c_str(), name.c_str()) == 0;
    if (ok) return WriteResult::Ok;
    unlink(temp.c_str());
    return WriteResult::CannotWrite;
}

// A full disk shows only at the write or the close: the next tool must not
// run on a file cut short.
void WriteOutputOrFail(const std::string& name, std::string_view data, mode_t mode,
                       std::string_view shown) {
    switch (ReplaceFile(name, data, mode)) {
    case WriteResult::Ok: return;
    case WriteResult::CannotOpen:
        Fail(CannotWrite, "Не открывается файл " + std::string(shown) + " для записи.");
    case WriteResult::CannotWrite: break;
    }
    Fail(CannotWrite, "Не записывается файл " + std::string(shown) + ".");
}

} // namespace ternok::tools
