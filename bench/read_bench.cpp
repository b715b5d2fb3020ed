// Read of large files: what it costs to get a file's bytes into the grid
// when the file is 1 GB of zero bytes, sparse (all one hole) and written
// out, against reading it in 4 KiB pieces and handing over every byte.
//
//   read_bench [FOLDER]   (the files are made there and removed; default /tmp)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/text_reader.h"
#include "system/file_ops.h"

using namespace ternok;

namespace {

constexpr off_t Size = off_t{1} << 30;

using Clock = std::chrono::steady_clock;

// The reader of the grid's file rules, fed in 4 KiB pieces, every byte.
bool ReadPlainly(int fd, TextLoader& loader) {
    uint8_t buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0 || !LoadBytes(loader, buf, static_cast<std::size_t>(n))) return true;
    }
}

// Best of three, in milliseconds.
double Time(const std::string& name, bool (*read_file)(int, TextLoader&)) {
    static uint8_t grid[MAX * MaxX];
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        Clock::time_point start = Clock::now();
        int fd = OpenTextFile(name.c_str());
        if (fd < 0) return -1;
        TextLoader loader;
        StartLoading(loader, grid);
        bool ok = read_file(fd, loader);
        close(fd);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!ok) return -1;
        best = std::min(best, ms);
    }
    return best;
}

bool MakeFile(const std::string& name, bool dense) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = ftruncate(fd, Size) == 0;
    if (dense) {
        std::vector<char> zeros(1 << 20, 0);
        for (off_t at = 0; ok && at < Size; at += static_cast<off_t>(zeros.size()))
            ok = pwrite(fd, zeros.data(), zeros.size(), at) == static_cast<ssize_t>(zeros.size());
    }
    return close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "/tmp";
    std::printf("Read of 1 GB of zero bytes (best of 3, ms; the file in the page cache):\n");
    std::printf("  %-24s %12s %22s\n", "file", "Read", "4 KiB pieces, each byte");
    for (bool dense : {false, true}) {
        std::string name = folder + "/ternok-read-bench-" + std::to_string(getpid());
        if (!MakeFile(name, dense)) {
            std::perror(name.c_str());
            unlink(name.c_str());
            return 1;
        }
        double ours = Time(name, ReadTextFile), plain = Time(name, ReadPlainly);
        unlink(name.c_str());
        std::printf("  %-24s %12.1f %22.1f\n", dense ? "written out" : "sparse (one hole)", ours,
                    plain);
    }
    return 0;
}
