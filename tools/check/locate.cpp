/*
 * Settles which files stand for the reference's tools and which for the student's. ReferenceFolder
 * takes the first candidate folder with a complete set, FindTools turns that folder and the
 * student's into a pair of paths per phase, and IsReference tells whether such a pair is one file.
 */
#include "check/locate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace ternok::check {

namespace fs = std::filesystem;

namespace {

// Links are followed; an error counts as a missing tool.
bool HoldsTools(const fs::path& folder) {
    for (Phase phase : Phases) {
        std::error_code ec;
        if (!fs::is_regular_file(folder / FilesOf(phase).tool, ec)) return false;
    }
    return true;
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

} // namespace

std::optional<std::string> ReferenceFolder(const std::optional<std::string>& given,
                                           std::string& looked) {
    std::vector<fs::path> places;
    if (given) {
        places.emplace_back(*given);
    } else {
        std::error_code ec;
        // The link names the running executable, whatever the current directory or argv[0].
        fs::path self = fs::read_symlink("/proc/self/exe", ec).parent_path();
        places = {self / TOOLS_FROM_BIN, self};
    }
    for (const fs::path& place : places) {
        if (!looked.empty()) looked += " and ";
        looked += Absolute(place.string());
        if (HoldsTools(place)) return Absolute(fs::weakly_canonical(place).string());
    }
    return std::nullopt;
}

Tools FindTools(const std::string& reference, const std::string& dir) {
    Tools tools;
    for (Phase phase : Phases) {
        std::string name = FilesOf(phase).tool;
        PhaseTools& t = tools[Index(phase)];
        t.reference = reference + "/" + name;
        std::string mine = Absolute(dir) + "/" + name;
        struct stat st {};
        // lstat, not stat: a link to nothing still counts as a tool the student has.
        if (lstat(mine.c_str(), &st) == 0) t.student = mine;
    }
    return tools;
}

bool IsReference(const PhaseTools& tools) {
    struct stat a {
    }, b{};
    // Device and inode together identify a file, so links and different spellings of a path are
    // seen through.
    return tools.student && stat(tools.student->c_str(), &a) == 0 &&
           stat(tools.reference.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace ternok::check
