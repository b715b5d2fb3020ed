// The file fuzzer. An input is one of two things, told by its first byte:
//   'R' and the bytes of a file: Read must map it into the grid as a
//       reference reader of the file rules does, however the bytes come (in
//       pieces, from a file written out, from a sparse file, through the
//       Read command);
//   'S' and (row, column, code) triples that make a grid: Save must write
//       the program text file format, and Read must give the grid back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "commands/commands.h"
#include "commands/safe_save.h"
#include "editor/text_reader.h"
#include "editor/grid.h"
#include "editor/text_file.h"
#include "shared/backend.h"
#include "shared/file_names.h"
#include "system/file_ops.h"
#include "targets.h"
#include "ui/console.h"

namespace ternok::fuzz {

namespace {

constexpr int Rows = 108, Columns = 78;

struct Grid {
    uint8_t cells[Rows * Columns];
    bool overflow = false;
};

// ---- The reference reader ----------------------------------------------------------

// The file rules, line by line: a TAB is a blank, other control bytes but
// CR and LF are dropped; CR or LF ends a line; every line gives its characters in rows of
// 78 (an empty line gives none); more than 108 rows do not fit.
Grid Reference(const uint8_t* p, std::size_t n) {
    Grid g;
    std::memset(g.cells, ' ', sizeof g.cells);
    std::vector<std::string> rows;
    std::string line;
    auto end_line = [&] {
        for (std::size_t at = 0; at < line.size(); at += Columns)
            rows.push_back(line.substr(at, Columns));
        line.clear();
    };
    for (std::size_t i = 0; i < n; ++i) {
        uint8_t b = p[i];
        if (b == '\r' || b == '\n') {
            end_line();
        } else if (b == '\t') {
            line += ' ';
        } else if (b >= 32) {
            line += static_cast<char>(b);
        }
        // Every other control byte: dropped.
    }
    end_line();
    g.overflow = rows.size() > static_cast<std::size_t>(Rows);
    for (std::size_t r = 0; r < rows.size() && r < static_cast<std::size_t>(Rows); ++r)
        std::memcpy(g.cells + r * Columns, rows[r].data(), rows[r].size());
    return g;
}

// ---- Ways of reading -------------------------------------------------------------

Grid InPieces(const uint8_t* p, std::size_t n, Rng& rng) {
    Grid g;
    TextLoader loader;
    StartLoading(loader, g.cells);
    for (std::size_t at = 0; at < n;) {
        std::size_t len = std::min<std::size_t>(n - at, 1 + rng.below(rng.chance(50) ? 8 : 5000));
        if (!LoadBytes(loader, p + at, len)) break;
        at += len;
    }
    g.overflow = loader.overflow;
    return g;
}

// A folder of the fuzzer's own, with a short name for the file-name
// prompt; removed at the end of the process.
char FolderName[] = "/tmp/ternok-fuzz-XXXXXX";
char FileName[sizeof FolderName + 8];

const char* FilePath() {
    if (FileName[0] == '\0') {
        if (mkdtemp(FolderName) == nullptr) std::abort();
        std::strcpy(FileName, FolderName);
        std::strcat(FileName, "/in.tnk");
        std::atexit([] {
            unlink(FileName);
            rmdir(FolderName);
        });
    }
    return FileName;
}

// Written out, or with every run of 4 KiB of zero bytes left as a hole.
bool WriteFile(const Bytes& bytes, bool sparse) {
    int fd = open(FilePath(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size();) {
        std::size_t end = at;
        while (end < bytes.size() && end - at < 65536) ++end;
        bool zeros =
            sparse && end - at >= 4096 &&
            std::all_of(bytes.begin() + static_cast<long>(at),
                        bytes.begin() + static_cast<long>(end), [](char c) { return c == 0; });
        if (!zeros)
            ok = pwrite(fd, bytes.data() + at, end - at, static_cast<off_t>(at)) ==
                 static_cast<ssize_t>(end - at);
        at = end;
    }
    ok = ok && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    return close(fd) == 0 && ok;
}

Grid FromFile(bool& ok) {
    Grid g;
    TextLoader loader;
    StartLoading(loader, g.cells);
    int fd = OpenTextFile(FilePath());
    ok = fd >= 0 && ReadTextFile(fd, loader);
    if (fd >= 0) close(fd);
    g.overflow = loader.overflow;
    return g;
}

// Keys for the file-name prompt and the error screen, then the end.
class PromptBackend : public Backend {
  public:
    std::vector<int> keys;           // PastedInput: the next of `pastes`
    std::vector<std::string> pastes; // as the terminal hands a paste on
    std::size_t next = 0, next_paste = 0;
    void present(const ScreenImage&) override {}
    int readinput(std::string& pasted) override {
        if (next >= keys.size()) throw next;
        int code = keys[next++];
        if (code == PastedInput) pasted = pastes[next_paste++];
        return code;
    }
    bool waitkey(const int*, int, int) override { return true; }
    void separate_pastes(bool) override {}
    [[noreturn]] void terminate(int) override { throw next; }
};

// Runs `command` with the prompt answered by `name`, typed or pasted in
// pieces as a user may paste a path, and Enter for any error screen.
void WithName(void (*command)(), const std::string& name, Rng& rng) {
    PromptBackend backend;
    backend.keys.assign(40, 8);
    if (rng.chance(50)) {
        for (char c : name) backend.keys.push_back(static_cast<uint8_t>(c));
    } else {
        for (std::size_t at = 0; at < name.size();) {
            std::size_t n = std::min<std::size_t>(name.size() - at, 1 + rng.below(16));
            backend.pastes.push_back(name.substr(at, n));
            backend.keys.push_back(PastedInput);
            at += n;
        }
    }
    backend.keys.insert(backend.keys.end(), {13, 13, 13});
    Backend* before = con::attached();
    con::attach(&backend);
    try {
        command();
    } catch (std::size_t) { // more keys asked for than a prompt and an error screen take
    }
    con::attach(before);
}

Grid ThroughRead(Rng& rng) {
    ResetAllState();
    FillGridWithSpaces();
    WithName(PointRead, FilePath(), rng);
    Grid g;
    std::memcpy(g.cells, ProgramText, sizeof g.cells);
    return g;
}

std::string Compare(const Grid& got, const Grid& want, const char* how,
                    bool check_overflow = true) {
    if (check_overflow && got.overflow != want.overflow)
        return std::string(how) + ": the text " + (want.overflow ? "does not fit" : "fits") +
               ", but the reader says otherwise";
    for (int i = 0; i < Rows * Columns; ++i)
        if (got.cells[i] != want.cells[i])
            return std::string(how) + ": row " + std::to_string(i / Columns) + ", column " +
                   std::to_string(i % Columns) + " holds " + std::to_string(got.cells[i]) +
                   ", not " + std::to_string(want.cells[i]);
    return "";
}

std::string CheckRead(const Bytes& input) {
    Bytes file = input.substr(1);
    const auto* p = reinterpret_cast<const uint8_t*>(file.data());
    Grid want = Reference(p, file.size());
    Rng rng(HashOf(input));
    if (std::string f = Compare(InPieces(p, file.size(), rng), want, "in pieces"); !f.empty())
        return f;
    for (bool sparse : {false, true}) {
        if (!WriteFile(file, sparse)) return "cannot write the file";
        bool ok = false;
        Grid got = FromFile(ok);
        if (!ok) return "the file could not be read";
        if (std::string f = Compare(got, want, sparse ? "from a sparse file" : "from a file");
            !f.empty())
            return f;
    }
    if (rng.chance(25)) {
        if (std::string f = Compare(ThroughRead(rng), want, "through Read", false); !f.empty())
            return f;
        if (std::strcmp(ProgramFileName, FilePath()) != 0)
            return "Read did not take the file's name";
        if (XPos || YPos || NumberFirstLine) return "Read left the cursor away from the start";
    }
    return "";
}

// ---- Save, then Read ----------------------------------------------------------------

Grid GridOf(const Bytes& input) {
    Grid g;
    std::memset(g.cells, ' ', sizeof g.cells);
    for (std::size_t i = 1; i + 2 < input.size(); i += 3) {
        int r = static_cast<uint8_t>(input[i]) % Rows,
            c = static_cast<uint8_t>(input[i + 1]) % Columns;
        g.cells[r * Columns + c] =
            static_cast<uint8_t>(32 + static_cast<uint8_t>(input[i + 2]) % 224);
    }
    return g;
}

// The format: one record of the 78 cells, LF and CR per row up to the last
// row that is not blank.
std::string CheckFormat(const Grid& g, const uint8_t* image, std::size_t n) {
    int last = -1;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            if (g.cells[r * Columns + c] != ' ') last = r;
    if (n != static_cast<std::size_t>(last + 1) * 80)
        return "Save wrote " + std::to_string(n) + " bytes for " + std::to_string(last + 1) +
               " rows";
    for (int r = 0; r <= last; ++r) {
        const uint8_t* record = image + r * 80;
        if (std::memcmp(record, g.cells + r * Columns, Columns) != 0 || record[78] != '\n' ||
            record[79] != '\r')
            return "record " + std::to_string(r) + " is not the row, LF and CR";
    }
    return "";
}

std::string CheckSave(const Bytes& input) {
    Grid g = GridOf(input);
    static uint8_t image[MaxTextFileSize];
    std::size_t n = FormatProgramText(g.cells, image);
    if (std::string f = CheckFormat(g, image, n); !f.empty()) return f;
    Grid back = Reference(image, n);
    if (std::string f = Compare(back, g, "the reference reading what Save wrote"); !f.empty())
        return f;
    Rng rng(HashOf(input));
    if (std::string f = Compare(InPieces(image, n, rng), g, "Read of what Save wrote"); !f.empty())
        return f;
    if (!rng.chance(25)) return "";
    ResetAllState();
    std::memcpy(ProgramText, g.cells, sizeof g.cells);
    WithName(PointSave, FilePath(), rng);
    if (std::strcmp(ProgramFileName, FilePath()) != 0) return "Save failed";
    PointNew();
    WithName(PointRead, FilePath(), rng);
    Grid read;
    std::memcpy(read.cells, ProgramText, sizeof read.cells);
    return Compare(read, g, "Save, New, Read", false);
}

std::string CheckFile(const Bytes& input) {
    if (!input.empty() && input[0] == 'S') return CheckSave(input);
    return CheckRead(input);
}

// ---- Making inputs -----------------------------------------------------------------

Bytes Line(Rng& rng) {
    static const char* const ends[] = {"\r\n", "\n\r", "\r", "\n", "", "\r\r\n\n"};
    std::size_t len;
    switch (rng.below(6)) {
    case 0: len = 78; break;
    case 1: len = 156; break;
    case 2: len = 0; break;
    default: len = rng.below(rng.chance(20) ? 300 : 60);
    }
    Bytes s(len, ' ');
    for (char& c : s) {
        uint32_t pick = rng.below(100);
        c = static_cast<char>(pick < 80   ? rng.between(32, 126)
                              : pick < 90 ? rng.between(128, 255)
                              : pick < 95 ? '\t'
                                          : rng.below(32));
    }
    if (rng.chance(3)) s += Bytes(rng.chance(50) ? rng.between(4096, 100000) : rng.below(50), '\0');
    return s + ends[rng.below(6)];
}

Bytes NewInput(Rng& rng) {
    if (rng.chance(30)) {
        Bytes s = "S";
        std::size_t cells = rng.chance(10) ? rng.between(500, 3000) : rng.below(200);
        for (std::size_t i = 0; i < cells; ++i) {
            s += static_cast<char>(rng.chance(5) ? 107 : rng.below(256));
            s += static_cast<char>(rng.below(256));
            s += static_cast<char>(rng.below(256));
        }
        return s;
    }
    Bytes s = "R";
    std::size_t lines = rng.chance(40) ? rng.between(95, 125) : rng.below(30);
    for (std::size_t i = 0; i < lines; ++i) s += Line(rng);
    return s;
}

Bytes Mutated(Rng& rng, Bytes b) {
    int changes = static_cast<int>(rng.between(1, 8));
    for (int i = 0; i < changes && b.size() > 1; ++i) {
        std::size_t at = 1 + rng.below(static_cast<uint32_t>(b.size() - 1));
        switch (rng.below(4)) {
        case 0: b[at] = static_cast<char>(rng.below(256)); break;
        case 1: b.insert(at, 1, "\r\n\t\0 "[rng.below(5)]); break;
        case 2: b.erase(at, rng.between(1, 100)); break;
        default: b.insert(at, b.substr(at, rng.between(1, 200))); break;
        }
    }
    return b;
}

Bytes GenerateFile(Rng& rng, const std::vector<Bytes>& earlier) {
    if (!earlier.empty() && rng.chance(30))
        return Mutated(rng, earlier[rng.below(static_cast<uint32_t>(earlier.size()))]);
    return NewInput(rng);
}

} // namespace

const Target& FileTarget() {
    static const Target target{"files", "inputs", GenerateFile, CheckFile, OneInput};
    return target;
}

} // namespace ternok::fuzz
