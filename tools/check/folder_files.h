// The other files of the student's folder. The editor starts a tool in that
// folder, so a tool of one's own may read a file beside it (a table of
// keywords) or start a helper there; the check gives it copies of them in
// the scratch folder. They are read once, at the start: the student's folder
// is only read, and every run gets them as they were. Its folders are left
// out, and named: a link to one would let a tool write into the student's
// folder, and a copy of a whole tree (a .git, say) for every run would cost
// more than the run.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

namespace ternok::check {

struct FolderFile {
    std::string name, bytes;
    mode_t mode; // the permissions, the execute bits among them
};

struct FolderFiles {
    std::vector<FolderFile> copied; // in the order of their names
    std::vector<std::string> too_large, unreadable;
    std::vector<std::string> folders; // left out, each name with a '/'
};

// A file larger than this is left out: every run would copy it.
constexpr long FolderFileBytes = 16L * 1024 * 1024;

// The regular files directly in `dir` (a link to one counts), but those
// named in `skip`; the folders in it (a link to one counts) by name.
FolderFiles ReadFolderFiles(const std::string& dir, const std::set<std::string>& skip);

// Writes the copies into `folder`, each with its permissions. Throws
// ScratchError.
void CopyFolderFiles(const std::vector<FolderFile>& files, const std::string& folder);

} // namespace ternok::check
