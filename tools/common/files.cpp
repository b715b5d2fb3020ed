#include "common/files.h"

#include "common/diag.h"
#include "common/status.h"

#include <cstdio>

namespace ternok::tools {

ReadResult ReadWholeFile(const char* name, size_t limit, std::string& out) {
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return ReadResult::kCannotOpen;
    out.assign(limit + 1, '\0');
    size_t got = std::fread(out.data(), 1, out.size(), f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return ReadResult::kCannotOpen; // e.g. a directory under that name
    out.resize(got);
    return got > limit ? ReadResult::kTooLarge : ReadResult::kOk;
}

std::string ReadInputOrFail(const char* name, size_t limit) {
    std::string data;
    switch (ReadWholeFile(name, limit, data)) {
    case ReadResult::kOk:
        return data;
    case ReadResult::kCannotOpen:
        Fail(kCannotRead, std::string("Не открывается файл ") + name + " для чтения.");
    case ReadResult::kTooLarge:
        break;
    }
    Fail(kDoesNotFit, std::string("Файл ") + name + " не помещается в буфер.");
}

// A full disk shows only at the write or the close: the next tool must not
// run on a file cut short.
void WriteOutputOrFail(const char* name, const std::string& data) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) Fail(kCannotWrite, std::string("Не открывается файл ") + name + " для записи.");
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (std::fclose(f) != 0) ok = false;
    if (!ok) Fail(kCannotWrite, std::string("Не записывается файл ") + name + ".");
}

} // namespace ternok::tools
