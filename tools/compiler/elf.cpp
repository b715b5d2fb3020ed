#include "compiler/elf.h"

#include <cstring>

namespace ternok::tools {

namespace {

constexpr int64_t ImageBase = 0x400000;
constexpr int64_t Page = 0x1000;
constexpr int ElfHeaderSize = 64;
constexpr int ProgramHeaderSize = 56;
constexpr int ProgramHeaders = 3; // code, variables, and a non-executable stack
// The code starts on a 64-byte boundary, so that the code generator can align
// its loops by their offsets.
constexpr int HeadersSize = 256;
static_assert(ElfHeaderSize + ProgramHeaders * ProgramHeaderSize <= HeadersSize);

constexpr uint32_t PtLoad = 1;
constexpr uint32_t PtGnuStack = 0x6474e551;
constexpr uint32_t PfX = 1, PfW = 2, PfR = 4;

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
                   uint64_t file_size, uint64_t mem_size, uint64_t align) {
    w.Put(type);
    w.Put(flags);
    w.Put(offset);
    w.Put(addr); // virtual
    w.Put(addr); // physical
    w.Put(file_size);
    w.Put(mem_size); // the rest is zeroed
    w.Put(align);
}

} // namespace

const int64_t CodeAddr = ImageBase + HeadersSize;
const int64_t DataAddr = 0x10000000;

std::string BuildElf(const std::vector<uint8_t>& text, size_t data_file_size,
                     size_t data_mem_size) {
    uint64_t code_end = HeadersSize + text.size();
    // The variables start on a page of their own, both in the file and in memory.
    uint64_t data_offset = (code_end + Page - 1) / Page * Page;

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
    w.Put<uint64_t>(static_cast<uint64_t>(CodeAddr)); // entry
    w.Put<uint64_t>(ElfHeaderSize);                   // program headers
    w.Put<uint64_t>(0);                               // no section headers
    w.Put<uint32_t>(0);
    w.Put<uint16_t>(ElfHeaderSize);
    w.Put<uint16_t>(ProgramHeaderSize);
    w.Put<uint16_t>(ProgramHeaders);
    w.Put<uint16_t>(64);
    w.Put<uint16_t>(0);
    w.Put<uint16_t>(0);

    ProgramHeader(w, PtLoad, PfR | PfX, 0, ImageBase, code_end, code_end, Page);
    ProgramHeader(w, PtLoad, PfR | PfW, data_offset, DataAddr, data_file_size, data_mem_size, Page);
    ProgramHeader(w, PtGnuStack, PfR | PfW, 0, 0, 0, 0, 16);
    w.out.resize(HeadersSize, '\0');

    w.out.append(reinterpret_cast<const char*>(text.data()), text.size());
    w.out.resize(data_offset + data_file_size, '\0');
    return w.out;
}

} // namespace ternok::tools
