/*
 * Makes a fresh folder with two subfolders and takes the tree down at the end. The constructor
 * fills root_ only once mkdtemp succeeds and empties it if a subfolder fails, so the destructor
 * acts on a complete tree only. All removal goes through RemoveTree, which restores rights and
 * tries again when its first pass fails.
 */
#include "check/scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ternok::check {

namespace fs = std::filesystem;

namespace {

// A program under test may leave a folder it took the rights from.
void AllowRemoval(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow a link, so a folder linked from here keeps its rights.
    if (!fs::is_directory(fs::symlink_status(path, ec))) return;
    // Listing the folder needs these rights, so they are added first.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::directory_iterator(path, ec)) AllowRemoval(entry.path());
}

} // namespace

void RemoveTree(const std::string& path) {
    std::error_code ec;
    if (fs::remove_all(path, ec) != static_cast<std::uintmax_t>(-1) && !ec) return;
    AllowRemoval(path);
    fs::remove_all(path, ec);
}

Scratch::Scratch() {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    std::string pattern = (temp / "ternok-check.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    run_ = root_ + "/run";
    streams_ = root_ + "/streams";
    if (mkdir(run_.c_str(), 0700) != 0 || mkdir(streams_.c_str(), 0700) != 0) {
        RemoveTree(root_);
        root_.clear();
    }
}

Scratch::~Scratch() {
    if (ok()) RemoveTree(root_);
}

bool Scratch::Clear() const {
    std::error_code ec;
    fs::permissions(run_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::directory_iterator(run_, ec)) RemoveTree(entry.path().string());
    return !ec && fs::is_empty(run_, ec) && !ec;
}

} // namespace ternok::check
