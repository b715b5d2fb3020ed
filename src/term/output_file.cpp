#include "term/output_file.h"

#include <fcntl.h>

#include <string>

#include "system/file_ops.h"

namespace ternok {

namespace {

// The line that ends a file cut at the limit, in the terminal's line ends,
// as the output before it has them.
constexpr char CutLine[] = "[ternok: вывод обрезан здесь, после первых 1048576 байт (1 МиБ)]\r\n";
static_assert(OutputFileLimit == 1048576, "the cut line names the limit");

// The file asked for; "" when none. `fd` is -1 until the first output
// makes it, and again once it is closed (`done`).
struct OutputFile {
    std::string name;
    int fd = -1;
    bool done = false;
    std::size_t kept = 0;
    char last = '\n'; // the last byte kept
};
OutputFile Out;

void Close() {
    if (Out.fd >= 0) Files.close(Out.fd);
    Out.fd = -1;
    Out.done = true;
}

// The new file in place of whatever stood under the name: a link is
// removed, not followed, and a directory stays (and nothing is kept).
bool Make() {
    if (Out.fd >= 0) return true;
    if (Out.done || Out.name.empty()) return false;
    Files.unlink(Out.name.c_str());
    Out.fd = Files.open(Out.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Out.fd < 0) Close();
    return Out.fd >= 0;
}

void Write(const char* bytes, std::size_t n) {
    if (!WriteAllBytes(Out.fd, reinterpret_cast<const uint8_t*>(bytes), n)) Close();
}

} // namespace

void KeepOutputIn(const char* name) {
    Close(); // a run an exception left
    Out = OutputFile{};
    Out.name = name;
}

void KeepOutput(const char* bytes, std::size_t n) {
    if (n == 0 || !Make()) return;
    std::size_t take = n < OutputFileLimit - Out.kept ? n : OutputFileLimit - Out.kept;
    if (take > 0) {
        Write(bytes, take);
        Out.kept += take;
        Out.last = bytes[take - 1];
    }
    if (take == n || Out.fd < 0) return;
    if (Out.last != '\n') Write("\r\n", 2);
    if (Out.fd >= 0) Write(CutLine, sizeof CutLine - 1);
    Close();
}

void EndKeepingOutput(bool started) {
    if (started) Make();
    Close();
    Out.name.clear();
}

} // namespace ternok
