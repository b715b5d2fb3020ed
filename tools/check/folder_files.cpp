/*
 * Takes a snapshot of the plain files in a folder into memory and writes it out again wherever a
 * run needs it. ReadFolderFiles sorts each entry by what ReadRegularFile made of it, and
 * CopyFolderFiles recreates the files from the stored bytes without going back to the source. A
 * source folder that cannot be opened gives empty lists, while a copy that cannot be written
 * throws ScratchError.
 */
#include "check/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "check/phase.h"

namespace ternok::check {

namespace {

// NotAFile is the one result that is dropped without a word; the others end up in one of the lists
// of FolderFiles.
enum class Read { Ok, TooLarge, Unreadable, Folder, NotAFile };

// O_NONBLOCK, and the type asked of the open file: a FIFO put there must not
// stop the check.
Read ReadRegularFile(int dir_fd, const char* name, FolderFile& file) {
    int fd = openat(dir_fd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // ENOENT for a name just listed means a link to nothing or a file removed since, so there is
    // nothing to report.
    if (fd < 0) return errno == ENOENT ? Read::NotAFile : Read::Unreadable;
    struct stat st {};
    Read result = Read::Ok;
    if (fstat(fd, &st) != 0)
        result = Read::Unreadable;
    else if (S_ISDIR(st.st_mode))
        result = Read::Folder;
    else if (!S_ISREG(st.st_mode))
        result = Read::NotAFile;
    else if (st.st_size > FolderFileBytes)
        result = Read::TooLarge;
    char buffer[65536];
    // Reads only while the result is Ok, so a folder or a FIFO is never read. The size is tested
    // again after each block because the file may grow after fstat; at most one buffer is held
    // beyond the limit.
    for (ssize_t n; result == Read::Ok && (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) result = Read::Unreadable;
        if (n > 0) file.bytes.append(buffer, static_cast<size_t>(n));
        if (static_cast<long>(file.bytes.size()) > FolderFileBytes) result = Read::TooLarge;
    }
    file.name = name;
    file.mode = st.st_mode & 0777;
    close(fd);
    return result;
}

void WriteCopy(const FolderFile& file, const std::string& folder) {
    std::string path = folder + "/" + file.name;
    // O_EXCL refuses a name that already exists, even a link, so a copy never replaces or writes
    // through what is there.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    std::string_view data = file.bytes;
    while (ok && !data.empty()) {
        // write may take fewer bytes than asked; the loop goes on with the rest.
        ssize_t n = write(fd, data.data(), data.size());
        ok = n > 0;
        if (ok) data.remove_prefix(static_cast<size_t>(n));
    }
    // The exact permissions, whatever the umask.
    ok = ok && fchmod(fd, file.mode) == 0;
    // Closes after a failure too, so the descriptor is not leaked, and counts an error that shows
    // only at close.
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok) throw ScratchError("не записывается " + path);
}

} // namespace

FolderFiles ReadFolderFiles(const std::string& dir, const std::set<std::string>& skip) {
    FolderFiles files;
    DIR* folder = opendir(dir.c_str());
    if (!folder) return files;
    while (const dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || skip.count(name)) continue;
        FolderFile file;
        switch (ReadRegularFile(dirfd(folder), name.c_str(), file)) {
        case Read::Ok: files.copied.push_back(std::move(file)); break;
        case Read::TooLarge: files.too_large.push_back(name); break;
        case Read::Unreadable: files.unreadable.push_back(name); break;
        case Read::Folder: files.folders.push_back(name + "/"); break;
        case Read::NotAFile: break;
        }
    }
    closedir(folder);
    // readdir promises no order; sorting makes the lists the same on each run.
    std::sort(files.copied.begin(), files.copied.end(),
              [](const FolderFile& a, const FolderFile& b) { return a.name < b.name; });
    std::sort(files.too_large.begin(), files.too_large.end());
    std::sort(files.unreadable.begin(), files.unreadable.end());
    std::sort(files.folders.begin(), files.folders.end());
    return files;
}

void CopyFolderFiles(const std::vector<FolderFile>& files, const std::string& folder) {
    for (const FolderFile& file : files) {
        // A copy that may be executed is not open here while another
        // worker forks: the child would hold it open for writing until its
        // exec, and starting the copy would fail with ETXTBSY.
        std::unique_lock lock(ForkLock(), std::defer_lock);
        // Any execute bit counts: 0755 takes the lock, 0644 does not. It is held until WriteCopy
        // has closed the file.
        if (file.mode & 0111) lock.lock();
        WriteCopy(file, folder);
    }
}

} // namespace ternok::check
