#include "compiler/dwarf.h"

#include <algorithm>
#include <map>

#include "compiler/bytes.h"
#include "compiler/x86.h"

namespace ternok::tools {

namespace {

// ---- The names DWARF gives its codes ----

enum : uint8_t {
    TagLabel = 0x0a,
    TagLexicalBlock = 0x0b,
    TagCompileUnit = 0x11,
    TagBaseType = 0x24,
    TagSubprogram = 0x2e,
    TagVariable = 0x34,
};
enum : uint8_t {
    AtLocation = 0x02,
    AtName = 0x03,
    AtByteSize = 0x0b,
    AtStmtList = 0x10,
    AtLowPc = 0x11,
    AtHighPc = 0x12,
    AtLanguage = 0x13,
    AtCompDir = 0x1b,
    AtProducer = 0x25,
    AtEncoding = 0x3e,
    AtExternal = 0x3f,
    AtFrameBase = 0x40,
    AtIdentifierCase = 0x42,
    AtType = 0x49,
};
enum : uint8_t {
    FormAddr = 0x01,
    FormData2 = 0x05,
    FormData8 = 0x07,
    FormString = 0x08,
    FormData1 = 0x0b,
    FormRef4 = 0x13,
    FormSecOffset = 0x17,
    FormExprloc = 0x18,
    FormFlagPresent = 0x19,
};
constexpr uint16_t LangC99 = 0x0c;
// The names were put in lower case: a debugger that reads this folds what
// it is asked for likewise (gdb 13 does not, and takes `set case-sensitive off`).
constexpr uint8_t IdDownCase = 0x02;
constexpr uint8_t AteSigned = 0x05;
constexpr uint8_t OpAddr = 0x03, OpReg0 = 0x50, OpCallFrameCfa = 0x9c;

// The abbreviations, one for each kind of entry.
enum Abbrev : uint8_t {
    AbbrevUnit = 1,
    AbbrevInteger,
    AbbrevMain,
    AbbrevVariable,       // one location
    AbbrevVariableMoving, // a location list
    AbbrevRoutine,
    AbbrevBlock,
    AbbrevLabel,
};

void Attribute(ByteWriter& w, uint8_t at, uint8_t form) {
    w.Uleb(at);
    w.Uleb(form);
}

std::string Abbreviations() {
    ByteWriter w;
    auto entry = [&](Abbrev code, uint8_t tag, bool children,
                     std::initializer_list<std::pair<uint8_t, uint8_t>> attributes) {
        w.Uleb(code);
        w.Uleb(tag);
        w.Put<uint8_t>(children);
        for (auto [at, form] : attributes) Attribute(w, at, form);
        Attribute(w, 0, 0);
    };
    entry(AbbrevUnit, TagCompileUnit, true,
          {{AtProducer, FormString},
           {AtLanguage, FormData2},
           {AtIdentifierCase, FormData1},
           {AtName, FormString},
           {AtCompDir, FormString},
           {AtLowPc, FormAddr},
           {AtHighPc, FormData8},
           {AtStmtList, FormSecOffset}});
    entry(AbbrevInteger, TagBaseType, false,
          {{AtName, FormString}, {AtEncoding, FormData1}, {AtByteSize, FormData1}});
    entry(AbbrevMain, TagSubprogram, true,
          {{AtName, FormString},
           {AtExternal, FormFlagPresent},
           {AtLowPc, FormAddr},
           {AtHighPc, FormData8},
           {AtFrameBase, FormExprloc}});
    entry(AbbrevVariable, TagVariable, false,
          {{AtName, FormString}, {AtType, FormRef4}, {AtLocation, FormExprloc}});
    entry(AbbrevVariableMoving, TagVariable, false,
          {{AtName, FormString}, {AtType, FormRef4}, {AtLocation, FormSecOffset}});
    entry(AbbrevRoutine, TagSubprogram, false,
          {{AtName, FormString}, {AtLowPc, FormAddr}, {AtHighPc, FormData8}});
    entry(AbbrevBlock, TagLexicalBlock, true, {{AtLowPc, FormAddr}, {AtHighPc, FormData8}});
    entry(AbbrevLabel, TagLabel, false, {{AtName, FormString}, {AtLowPc, FormAddr}});
    w.Uleb(0);
    return w.out;
}

std::string Expression(const Location& where) {
    ByteWriter w;
    if (where.in_memory) {
        w.Put<uint8_t>(OpAddr);
        w.Put<uint64_t>(static_cast<uint64_t>(where.value));
    } else {
        w.Put<uint8_t>(static_cast<uint8_t>(OpReg0 + DwarfReg(static_cast<Reg>(where.value))));
    }
    return w.out;
}

// ---- Where the variables are ----

struct Range {
    size_t begin, end;
    Location where;
};

// Each variable's places over `main`, from its place marks: a place holds
// until the variable's next mark or the end of main.
std::vector<std::vector<Range>> Ranges(const MachineCode& code, const Routine& main) {
    std::vector<std::vector<PlaceMark>> marks(code.vars.size());
    for (const PlaceMark& m : code.map.places) marks[static_cast<size_t>(m.var)].push_back(m);
    std::vector<std::vector<Range>> ranges(code.vars.size());
    for (size_t v = 0; v < marks.size(); ++v) {
        for (size_t i = 0; i < marks[v].size(); ++i) {
            size_t end = i + 1 < marks[v].size() ? marks[v][i + 1].at : main.end;
            if (marks[v][i].where && end > marks[v][i].at)
                ranges[v].push_back({marks[v][i].at, end, *marks[v][i].where});
        }
    }
    return ranges;
}

// A variable that is in one place all through main needs no list.
bool Fixed(const std::vector<Range>& ranges, const Routine& main) {
    return ranges.size() == 1 && ranges[0].where.in_memory && ranges[0].end == main.end;
}

std::string LocationList(const std::vector<Range>& ranges) {
    ByteWriter w;
    for (const Range& r : ranges) {
        w.Put<uint64_t>(r.begin); // from the unit's base address, the start of the code
        w.Put<uint64_t>(r.end);
        std::string e = Expression(r.where);
        w.Put<uint16_t>(static_cast<uint16_t>(e.size()));
        w.out += e;
    }
    w.Put<uint64_t>(0);
    w.Put<uint64_t>(0);
    return w.out;
}

// ---- The unit ----

const Routine& Main(const MachineCode& code) { return code.map.routines.front(); }

void Info(const MachineCode& code, int64_t code_addr, const SourceFile& source,
          DebugSections& out) {
    const Routine& main = Main(code);
    ByteWriter w;
    w.Put<uint32_t>(0); // the length, below
    w.Put<uint16_t>(4);
    w.Put<uint32_t>(0); // the abbreviations' offset
    w.Put<uint8_t>(8);
    w.Uleb(AbbrevUnit);
    w.Str("ternok compiler.exe");
    w.Put<uint16_t>(LangC99);
    w.Put<uint8_t>(IdDownCase);
    w.Str(source.name);
    w.Str(source.dir);
    w.Put<uint64_t>(static_cast<uint64_t>(code_addr));
    w.Put<uint64_t>(code.text.size());
    w.Put<uint32_t>(0); // the line table's offset

    uint32_t integer = static_cast<uint32_t>(w.out.size());
    w.Uleb(AbbrevInteger);
    w.Str("integer");
    w.Put<uint8_t>(AteSigned);
    w.Put<uint8_t>(8);

    w.Uleb(AbbrevMain);
    w.Str(main.name);
    w.Put<uint64_t>(static_cast<uint64_t>(code_addr) + main.begin);
    w.Put<uint64_t>(main.end - main.begin);
    w.Uleb(1);
    w.Put<uint8_t>(OpCallFrameCfa);
    std::vector<std::vector<Range>> ranges = Ranges(code, main);
    for (size_t v = 0; v < code.vars.size(); ++v) {
        bool fixed = Fixed(ranges[v], main);
        w.Uleb(fixed ? AbbrevVariable : AbbrevVariableMoving);
        w.Str(code.vars[v]);
        w.Put<uint32_t>(integer);
        if (fixed) {
            std::string e = Expression(ranges[v][0].where);
            w.Uleb(e.size());
            w.out += e;
        } else {
            w.Put<uint32_t>(static_cast<uint32_t>(out.loc.size()));
            out.loc += LocationList(ranges[v]);
        }
    }
    // A block for each round of an unrolled loop, so that a breakpoint on a
    // row stops in every round: gdb sets it once in a block, where a row's
    // code is usually one piece. A block of no names of its own it takes
    // for none, so each holds a label at the round's start.
    for (const RoundSpan& r : code.map.rounds) {
        w.Uleb(AbbrevBlock);
        w.Put<uint64_t>(static_cast<uint64_t>(code_addr) + r.begin);
        w.Put<uint64_t>(r.end - r.begin);
        w.Uleb(AbbrevLabel);
        w.Str("round");
        w.Put<uint64_t>(static_cast<uint64_t>(code_addr) + r.begin);
        w.Uleb(0);
    }
    w.Uleb(0); // main's children end

    for (size_t i = 1; i < code.map.routines.size(); ++i) {
        const Routine& r = code.map.routines[i];
        w.Uleb(AbbrevRoutine);
        w.Str(r.name);
        w.Put<uint64_t>(static_cast<uint64_t>(code_addr) + r.begin);
        w.Put<uint64_t>(r.end - r.begin);
    }
    w.Uleb(0); // the unit's children end
    w.PutAt<uint32_t>(0, static_cast<uint32_t>(w.out.size() - 4));
    out.info = w.out;
}

// ---- The rows ----

constexpr uint8_t LnsCopy = 1, LnsAdvancePc = 2, LnsAdvanceLine = 3;
constexpr uint8_t LneEndSequence = 1, LneSetAddress = 2;

// One sequence over main: each row mark a row of the table, and every
// address a statement's start, as the debugger steps by them.
std::string Lines(const MachineCode& code, int64_t code_addr, const SourceFile& source) {
    ByteWriter w;
    w.Put<uint32_t>(0); // the length, below
    w.Put<uint16_t>(4);
    w.Put<uint32_t>(0); // the header's length, below
    size_t header = w.out.size();
    w.Put<uint8_t>(1);  // minimum instruction length
    w.Put<uint8_t>(1);  // operations per instruction
    w.Put<uint8_t>(1);  // each row a statement
    w.Put<int8_t>(-5);  // line base
    w.Put<uint8_t>(14); // line range
    w.Put<uint8_t>(13); // the first special opcode
    for (uint8_t n : {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1}) w.Put<uint8_t>(n);
    w.Put<uint8_t>(0); // no directories besides the unit's
    w.Str(source.name);
    w.Uleb(0); // in the unit's directory
    w.Uleb(0); // no time
    w.Uleb(0); // no length
    w.Put<uint8_t>(0);
    w.PutAt<uint32_t>(header - 4, static_cast<uint32_t>(w.out.size() - header));

    const Routine& main = Main(code);
    auto extended = [&](uint8_t op, size_t size) {
        w.Put<uint8_t>(0);
        w.Uleb(size + 1);
        w.Put<uint8_t>(op);
    };
    extended(LneSetAddress, 8);
    w.Put<uint64_t>(static_cast<uint64_t>(code_addr) + main.begin);
    size_t at = main.begin;
    int64_t line = 1;
    for (const RowMark& m : code.map.rows) {
        if (m.row == 0 || m.at >= main.end) continue;
        w.Put<uint8_t>(LnsAdvancePc);
        w.Uleb(m.at - at);
        w.Put<uint8_t>(LnsAdvanceLine);
        w.Sleb(m.row - line);
        w.Put<uint8_t>(LnsCopy);
        at = m.at;
        line = m.row;
    }
    w.Put<uint8_t>(LnsAdvancePc);
    w.Uleb(main.end - at);
    extended(LneEndSequence, 0);
    w.PutAt<uint32_t>(0, static_cast<uint32_t>(w.out.size() - 4));
    return w.out;
}

// ---- How to find a routine's caller ----

constexpr uint8_t CfaAdvanceLoc4 = 0x04, CfaDefCfa = 0x0c, CfaDefCfaOffset = 0x0e,
                  CfaUndefined = 0x07, CfaOffset = 0x80, CfaRestore = 0xc0;
constexpr int ReturnAddress = 16; // the DWARF number of rip

// The entry of any called routine: the frame's base 8 bytes above the stack
// pointer, the return address just below it.
std::string CommonEntry() {
    ByteWriter w;
    w.Put<uint32_t>(0); // the length, below
    w.Put<uint32_t>(0xffffffff);
    w.Put<uint8_t>(1);
    w.Str("");
    w.Uleb(1);
    w.Sleb(-8);
    w.Put<uint8_t>(ReturnAddress);
    w.Put<uint8_t>(CfaDefCfa);
    w.Uleb(DwarfReg(RSP));
    w.Uleb(8);
    w.Put<uint8_t>(CfaOffset | ReturnAddress);
    w.Uleb(1);
    w.Pad(8);
    w.PutAt<uint32_t>(0, static_cast<uint32_t>(w.out.size() - 4));
    return w.out;
}

std::string FrameEntry(const MachineCode& code, const Routine& r, int64_t code_addr) {
    // What changes where: the stack's depth and the saved registers, in order.
    std::multimap<size_t, std::pair<int, int>> changes; // at -> (register or -1, depth)
    for (const StackMark& m : code.map.stack)
        if (m.at > r.begin && m.at < r.end) changes.emplace(m.at, std::pair{-1, m.depth});
    for (const SaveMark& m : code.map.saves)
        if (m.at > r.begin && m.at < r.end) changes.emplace(m.at, std::pair{m.reg, m.depth});

    ByteWriter w;
    w.Put<uint32_t>(0); // the length, below
    w.Put<uint32_t>(0); // the common entry's offset
    w.Put<uint64_t>(static_cast<uint64_t>(code_addr) + r.begin);
    w.Put<uint64_t>(r.end - r.begin);
    if (r.entry == Entry::Start) { // no caller: the stack pointer at entry is the base
        w.Put<uint8_t>(CfaUndefined);
        w.Uleb(ReturnAddress);
        w.Put<uint8_t>(CfaDefCfaOffset);
        w.Uleb(0);
    }
    size_t at = r.begin;
    for (const auto& [where, change] : changes) {
        if (where != at) {
            w.Put<uint8_t>(CfaAdvanceLoc4);
            w.Put<uint32_t>(static_cast<uint32_t>(where - at));
            at = where;
        }
        auto [reg, depth] = change;
        int dwarf = reg < 0 ? -1 : DwarfReg(static_cast<Reg>(reg));
        if (reg < 0) {
            w.Put<uint8_t>(CfaDefCfaOffset);
            w.Uleb(static_cast<uint64_t>(depth));
        } else if (depth > 0) {
            w.Put<uint8_t>(static_cast<uint8_t>(CfaOffset | dwarf));
            w.Uleb(static_cast<uint64_t>(depth / 8));
        } else {
            w.Put<uint8_t>(static_cast<uint8_t>(CfaRestore | dwarf));
        }
    }
    w.Pad(8);
    w.PutAt<uint32_t>(0, static_cast<uint32_t>(w.out.size() - 4));
    return w.out;
}

} // namespace

DebugSections BuildDebugInfo(const MachineCode& code, int64_t code_addr, const SourceFile& source) {
    DebugSections out;
    out.abbrev = Abbreviations();
    Info(code, code_addr, source, out);
    out.line = Lines(code, code_addr, source);
    out.frame = CommonEntry();
    for (const Routine& r : code.map.routines) out.frame += FrameEntry(code, r, code_addr);
    return out;
}

} // namespace ternok::tools
