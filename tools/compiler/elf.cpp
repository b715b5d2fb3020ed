/*
 * Turns generated machine code into the bytes of an ELF64 executable, built in memory as one
 * string. BuildElf first describes the sections, in the order that the Index values fix for the
 * symbols, and fills them with the symbol table, its names and the debugging information. It then
 * puts the code after a gap left for the headers, appends the sections that are not loaded and,
 * after them, the table of section headers. The file header and the program headers go into the
 * gap last, because only then is the place of the section headers known.
 */
#include "compiler/elf.h"

#include "compiler/bytes.h"

namespace ternok::tools {

namespace {

// File offset 0 is mapped here, so a byte of the code lies in the file at its address minus
// ImageBase: CodeAddr is 0x400100, at offset 0x100.
constexpr int64_t ImageBase = 0x400000;
constexpr int64_t Page = 0x1000;
constexpr int ElfHeaderSize = 64;
constexpr int ProgramHeaderSize = 56;
constexpr int SectionHeaderSize = 64;
constexpr int SymbolSize = 24;
constexpr int ProgramHeaders = 3; // code, variables, and a non-executable stack
// The code starts on a 64-byte boundary, so that the code generator can align
// its loops by their offsets.
constexpr int HeadersSize = 256;
// 64 + 3 * 56 = 232 bytes are in use; a fourth program header would make 288, and HeadersSize
// would have to grow in steps of 64.
static_assert(ElfHeaderSize + ProgramHeaders * ProgramHeaderSize <= HeadersSize);

constexpr uint32_t PtLoad = 1;
constexpr uint32_t PtGnuStack = 0x6474e551;
constexpr uint32_t PfX = 1, PfW = 2, PfR = 4;

constexpr uint32_t ShtProgbits = 1, ShtSymtab = 2, ShtStrtab = 3, ShtNobits = 8;
constexpr uint64_t ShfWrite = 1, ShfAlloc = 2, ShfExec = 4;
constexpr uint16_t ShnAbs = 0xfff1;
constexpr uint8_t SttObject = 1, SttFunc = 2;
constexpr uint8_t StbLocal = 0, StbGlobal = 1;

// Put takes its width from its argument here, so the parameter types fix the layout: 4 + 4 + 6 * 8
// = 56 bytes, which must equal ProgramHeaderSize.
void ProgramHeader(ByteWriter& w, uint32_t type, uint32_t flags, uint64_t offset, uint64_t addr,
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

// ---- Sections ----

struct Section {
    std::string name;
    uint32_t type = 0; // SHT_NULL
    uint64_t flags = 0;
    uint64_t addr = 0;
    uint64_t offset = 0; // in the file: set for the loaded ones, laid out for the rest
    uint64_t size = 0;
    std::string data; // of the sections that are not loaded
    uint32_t link = 0, info = 0;
    uint64_t align = 1, entsize = 0;
};

// The bytes of such a section are part of the code or, for .bss, not in the file at all, so data
// stays empty and the caller gives offset and size.
Section Loaded(std::string name, uint32_t type, uint64_t flags, int64_t addr, uint64_t offset,
               uint64_t size, uint64_t align) {
    Section s;
    s.name = std::move(name);
    s.type = type;
    s.flags = flags;
    s.addr = static_cast<uint64_t>(addr);
    s.offset = offset;
    s.size = size;
    s.align = align;
    return s;
}

Section Unloaded(std::string name, uint32_t type) {
    Section s;
    s.name = std::move(name);
    s.type = type;
    return s;
}

// The indices of the sections that symbols name.
enum Index : uint16_t { Text = 1, Rodata, Bss, Symtab, Strtab };

// ---- Symbols ----

struct Symbol {
    std::string name;
    uint8_t bind, type;
    uint16_t section;
    uint64_t value, size;
};

// The local symbols come first and the global main last: ELF wants this order, and the count of
// locals is then also the index of the first global symbol.
std::vector<Symbol> Symbols(const MachineCode& code) {
    std::vector<Symbol> symbols;
    const CodeMap& map = code.map;
    // Routine 0 is main, which is added at the end.
    for (size_t i = 1; i < map.routines.size(); ++i) {
        const Routine& r = map.routines[i];
        symbols.push_back({r.name, StbLocal, SttFunc, Text,
                           static_cast<uint64_t>(CodeAddr) + r.begin, r.end - r.begin});
    }
    for (const DataObject& d : map.data)
        symbols.push_back({d.name, StbLocal, SttObject, Rodata,
                           static_cast<uint64_t>(CodeAddr) + d.begin, d.end - d.begin});
    for (const DataSymbol& d : code.runtime_data)
        symbols.push_back({d.name, StbLocal, SttObject, Bss, static_cast<uint64_t>(d.addr),
                           static_cast<uint64_t>(d.size)});
    // A variable's first place names it: its address, or a register.
    std::vector<bool> named(code.vars.size(), false);
    // A mark without a place is passed over, so a variable that has no place at any mark gets no
    // symbol.
    for (const PlaceMark& p : map.places) {
        size_t v = static_cast<size_t>(p.var);
        if (named[v] || !p.where) continue;
        named[v] = true;
        if (p.where->in_memory)
            symbols.push_back(
                {code.vars[v], StbLocal, SttObject, Bss, static_cast<uint64_t>(p.where->value), 8});
        else
            symbols.push_back({code.vars[v], StbLocal, SttObject, ShnAbs, 0, 0});
    }
    const Routine& main = map.routines.front();
    symbols.push_back({main.name, StbGlobal, SttFunc, Text,
                       static_cast<uint64_t>(CodeAddr) + main.begin, main.end - main.begin});
    return symbols;
}

// .symtab and .strtab; `locals` is the number of local symbols, the null one too.
void SymbolTable(const std::vector<Symbol>& symbols, Section& symtab, Section& strtab) {
    ByteWriter table, names;
    // ELF reserves offset 0 of a string table for the empty name and entry 0 of a symbol table for
    // an all-zero symbol.
    names.Put<uint8_t>(0);
    table.out.append(SymbolSize, '\0');
    uint32_t locals = 1;
    for (const Symbol& s : symbols) {
        table.Put<uint32_t>(static_cast<uint32_t>(names.out.size()));
        names.Str(s.name);
        // The binding is in the upper four bits and the type in the lower: a global function is 1
        // << 4 | 2 = 0x12.
        table.Put<uint8_t>(static_cast<uint8_t>(s.bind << 4 | s.type));
        table.Put<uint8_t>(0);
        table.Put<uint16_t>(s.section);
        table.Put<uint64_t>(s.value);
        table.Put<uint64_t>(s.size);
        locals += s.bind == StbLocal;
    }
    symtab.data = table.out;
    symtab.info = locals;
    strtab.data = names.out;
}

// ---- The file ----

void FileHeader(ByteWriter& w, uint64_t section_headers, uint16_t sections, uint16_t names) {
    // The literal is in two pieces because E is a hexadecimal digit and would otherwise be read as
    // part of the \x escape.
    w.out.append("\x7f"
                 "ELF",
                 4);
    w.Put<uint8_t>(2); // 64-bit
    w.Put<uint8_t>(1); // little-endian
    w.Put<uint8_t>(1); // version
    // Fills the identification up to its 16 bytes: 4 + 3 + 9.
    w.out.append(9, '\0');
    w.Put<uint16_t>(2);  // ET_EXEC
    w.Put<uint16_t>(62); // EM_X86_64
    w.Put<uint32_t>(1);
    w.Put<uint64_t>(static_cast<uint64_t>(CodeAddr)); // entry
    w.Put<uint64_t>(ElfHeaderSize);                   // program headers
    w.Put<uint64_t>(section_headers);
    w.Put<uint32_t>(0);
    w.Put<uint16_t>(ElfHeaderSize);
    w.Put<uint16_t>(ProgramHeaderSize);
    w.Put<uint16_t>(ProgramHeaders);
    w.Put<uint16_t>(SectionHeaderSize);
    w.Put<uint16_t>(sections);
    w.Put<uint16_t>(names);
}

void SectionHeader(ByteWriter& w, const Section& s, uint32_t name) {
    w.Put<uint32_t>(name);
    w.Put<uint32_t>(s.type);
    w.Put<uint64_t>(s.flags);
    w.Put<uint64_t>(s.addr);
    w.Put<uint64_t>(s.offset);
    w.Put<uint64_t>(s.size);
    w.Put<uint32_t>(s.link);
    w.Put<uint32_t>(s.info);
    w.Put<uint64_t>(s.align);
    w.Put<uint64_t>(s.entsize);
}

} // namespace

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope is otherwise local to its file.
const int64_t CodeAddr = ImageBase + HeadersSize;
const int64_t DataAddr = 0x10000000;

std::string BuildElf(const MachineCode& code, const SourceFile& source) {
    // The code, then its data (the message's text), in one loaded segment.
    uint64_t text_size = code.map.data.empty() ? code.text.size() : code.map.data.front().begin;
    // An offset in the file and also the length of the first segment, which starts at offset 0.
    uint64_t code_end = HeadersSize + code.text.size();

    // Entry 0 is the null section. The next five must be pushed in the order of Index, since
    // symbols and symtab.link refer to them by number.
    std::vector<Section> sections(1);
    sections.push_back(
        Loaded(".text", ShtProgbits, ShfAlloc | ShfExec, CodeAddr, HeadersSize, text_size, 64));
    // Everything from the first data object on counts as data, so the objects must follow all
    // routines in code.text. Without any, the section is empty and .text covers the whole.
    sections.push_back(Loaded(".rodata", ShtProgbits, ShfAlloc, CodeAddr + text_size,
                              HeadersSize + text_size, code.text.size() - text_size, 1));
    sections.push_back(
        Loaded(".bss", ShtNobits, ShfAlloc | ShfWrite, DataAddr, code_end, code.data_size, 8));
    Section symtab = Unloaded(".symtab", ShtSymtab), strtab = Unloaded(".strtab", ShtStrtab);
    SymbolTable(Symbols(code), symtab, strtab);
    symtab.link = Strtab;
    symtab.align = 8;
    symtab.entsize = SymbolSize;
    sections.push_back(symtab);
    sections.push_back(strtab);
    DebugSections debug = BuildDebugInfo(code, CodeAddr, source);
    for (auto& [name, data] : {std::pair{".debug_abbrev", &debug.abbrev},
                               {".debug_info", &debug.info},
                               {".debug_line", &debug.line},
                               {".debug_loc", &debug.loc},
                               {".debug_frame", &debug.frame}}) {
        // Leaving one out moves only the sections after it, and no symbol refers to those by
        // number.
        if (data->empty()) continue;
        Section s = Unloaded(name, ShtProgbits);
        s.data = *data;
        sections.push_back(s);
    }
    Section shstrtab = Unloaded(".shstrtab", ShtStrtab);
    // Pushed before the names are gathered, because its own name belongs among them; its data
    // follows once they are complete. It must stay last, as the file header gives its index as the
    // number of sections minus one.
    sections.push_back(shstrtab);

    ByteWriter names;
    names.Put<uint8_t>(0);
    std::vector<uint32_t> name_at(sections.size(), 0);
    for (size_t i = 1; i < sections.size(); ++i) {
        name_at[i] = static_cast<uint32_t>(names.out.size());
        names.Str(sections[i].name);
    }
    sections.back().data = names.out;

    ByteWriter w;
    w.out.resize(HeadersSize, '\0');
    w.out.append(reinterpret_cast<const char*>(code.text.data()), code.text.size());
    for (Section& s : sections) {
        // Passes over what has its place already or needs none: the loaded sections, .bss and the
        // null section.
        if (s.type == ShtNobits || s.flags & ShfAlloc || s.name.empty()) continue;
        w.Pad(s.align);
        s.offset = w.out.size();
        s.size = s.data.size();
        w.out += s.data;
    }
    w.Pad(8);
    uint64_t section_headers = w.out.size();
    for (size_t i = 0; i < sections.size(); ++i) SectionHeader(w, sections[i], name_at[i]);

    ByteWriter head;
    FileHeader(head, section_headers, static_cast<uint16_t>(sections.size()),
               static_cast<uint16_t>(sections.size() - 1));
    // A segment's offset and address must be equal modulo Page. Offset 0 fits both ImageBase and
    // DataAddr, which are multiples of it.
    ProgramHeader(head, PtLoad, PfR | PfX, 0, ImageBase, code_end, code_end, Page);
    // The variables take no room in the file: the segment is all zeroed memory.
    ProgramHeader(head, PtLoad, PfR | PfW, 0, DataAddr, 0, code.data_size, Page);
    // Only the flags count here: leaving out PfX asks for a stack that cannot be executed.
    ProgramHeader(head, PtGnuStack, PfR | PfW, 0, 0, 0, 0, 16);
    // The 232 bytes replace as many zeros, so the file keeps its length and the offsets already
    // written stay right.
    w.out.replace(0, head.out.size(), head.out);
    return w.out;
}

} // namespace ternok::tools
