#include "compiler/elf.h"

#include <cstring>

namespace ternok::tools {

namespace {

constexpr int64_t kImageBase = 0x400000;
constexpr int64_t kPage = 0x1000;
constexpr int kElfHeaderSize = 64;
constexpr int kProgramHeaderSize = 56;
constexpr int kProgramHeaders = 3; // code, variables, and a non-executable stack
// The code starts on a 64-byte boundary, so that the code generator can align
// its loops by their offsets.
constexpr int kHeadersSize = 256;
static_assert(kElfHeaderSize + kProgramHeaders * kProgramHeaderSize <= kHeadersSize);

constexpr uint32_t kPtLoad = 1;
constexpr uint32_t kPtGnuStack = 0x6474e551;
constexpr uint32_t kPfX = 1, kPfW = 2, kPfR = 4;

class Writer {
  public:
    template <typename T>
    void Put(T value) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T)); // the target is little-endian, like the host
        out.append(bytes, sizeof(T));
    }
    std::string out;
};

void ProgramHeader(Writer& w, uint32_t type, uint32_t flags, uint64_t offset, uint64_t addr,
                   uint64_t fileSize, uint64_t memSize, uint64_t align) {
    w.Put(type);
    w.Put(flags);
    w.Put(offset);
    w.Put(addr); // virtual
    w.Put(addr); // physical
    w.Put(fileSize);
    w.Put(memSize); // the rest is zeroed
    w.Put(align);
}

} // namespace

const int64_t kCodeAddr = kImageBase + kHeadersSize;
const int64_t kDataAddr = 0x10000000;

std::string BuildElf(const std::vector<uint8_t>& text, size_t dataFileSize, size_t dataMemSize) {
    uint64_t codeEnd = kHeadersSize + text.size();
    // The variables start on a page of their own, both in the file and in memory.
    uint64_t dataOffset = (codeEnd + kPage - 1) / kPage * kPage;

    Writer w;
    w.out.append("\x7f"
                 "ELF",
                 4);
    w.Put<uint8_t>(2); // 64-bit
    w.Put<uint8_t>(1); // little-endian
    w.Put<uint8_t>(1); // version
    w.out.append(9, '\0');
    w.Put<uint16_t>(2);  // ET_EXEC
    w.Put<uint16_t>(62); // EM_X86_64
    w.Put<uint32_t>(1);
    w.Put<uint64_t>(static_cast<uint64_t>(kCodeAddr)); // entry
    w.Put<uint64_t>(kElfHeaderSize);                   // program headers
    w.Put<uint64_t>(0);                                // no section headers
    w.Put<uint32_t>(0);
    w.Put<uint16_t>(kElfHeaderSize);
    w.Put<uint16_t>(kProgramHeaderSize);
    w.Put<uint16_t>(kProgramHeaders);
    w.Put<uint16_t>(64);
    w.Put<uint16_t>(0);
    w.Put<uint16_t>(0);

    ProgramHeader(w, kPtLoad, kPfR | kPfX, 0, kImageBase, codeEnd, codeEnd, kPage);
    ProgramHeader(w, kPtLoad, kPfR | kPfW, dataOffset, kDataAddr, dataFileSize, dataMemSize, kPage);
    ProgramHeader(w, kPtGnuStack, kPfR | kPfW, 0, 0, 0, 0, 16);
    w.out.resize(kHeadersSize, '\0');

    w.out.append(reinterpret_cast<const char*>(text.data()), text.size());
    w.out.resize(dataOffset + dataFileSize, '\0');
    return w.out;
}

} // namespace ternok::tools
