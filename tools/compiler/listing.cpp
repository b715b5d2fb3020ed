/*
 * Renders machine code as text: the mode, the places of variables, then instructions, then data.
 * Positions in the code map are offsets into code.text, and adding code_addr gives the address
 * shown. Names and row numbers are looked up by offset, so they are printed just before the bytes
 * that start there.
 */
#include "compiler/listing.h"

#include <cstdio>
#include <map>

namespace ternok::tools {

namespace {

// The place of the address column, and how many bytes a line shows.
constexpr int BytesPerLine = 12; // the longest instruction made

// The format must consume exactly one unsigned long long; output past 23 characters is cut. Row
// numbers pass "%4llu" and come out decimal.
std::string Hex(uint64_t v, const char* format = "%llx") {
    char text[24];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(v));
    return text;
}

std::string CodeLine(uint64_t addr, const uint8_t* bytes, size_t size, const std::string& text) {
    std::string line = "  " + Hex(addr, "%8llx") + "  ";
    std::string shown;
    for (size_t i = 0; i < size; ++i) shown += Hex(bytes[i], "%02llx ");
    // Pads or cuts to 36 columns so that the text lines up: a 3-byte instruction fills 9 and gets
    // 27 blanks.
    shown.resize(3 * BytesPerLine, ' ');
    line += shown + text;
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
}

std::string PlaceText(const Location& where) {
    // In the order of x86-64 register numbers, since the value indexes the table unchecked and
    // must be 0 to 15.
    static const char* const Names[] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                                        "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15"};
    return where.in_memory ? '[' + Hex(static_cast<uint64_t>(where.value), "0x%llx") + ']'
                           : Names[where.value];
}

std::string Variables(const MachineCode& code) {
    std::string out = "Переменные:\n";
    if (code.vars.empty()) out += "  (нет)\n";
    std::vector<std::vector<std::string>> places(code.vars.size());
    for (const PlaceMark& p : code.map.places)
        if (p.where) places[static_cast<size_t>(p.var)].push_back(PlaceText(*p.where));
    for (size_t v = 0; v < code.vars.size(); ++v) {
        std::string line = "  " + code.vars[v];
        // A name of 12 bytes or more outgrows the 14 columns but keeps one blank before its
        // places.
        line.resize(std::max<size_t>(line.size() + 1, 14), ' ');
        for (size_t i = 0; i < places[v].size(); ++i) line += (i ? ", " : "") + places[v][i];
        out += line + "\n";
    }
    return out;
}

} // namespace

std::string ListingName(const std::string& executable) {
    size_t slash = executable.rfind('/');
    size_t dot = executable.rfind('.');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    // A dot in a folder's name, or one that leads the file name, starts no extension: "a.b/prog"
    // has dot 1 and base 4, giving "a.b/prog.lst".
    if (dot == std::string::npos || dot <= base) return executable + ".lst";
    return executable.substr(0, dot) + ".lst";
}

std::string Listing(const MachineCode& code, const std::vector<std::string>& rows,
                    int64_t code_addr, bool plain) {
    const CodeMap& map = code.map;
    std::map<size_t, std::string> starts; // routines and data by where they start
    for (const Routine& r : map.routines) starts[r.begin] = r.name;
    for (const DataObject& d : map.data) starts[d.begin] = d.name;
    std::map<size_t, int> row_at;
    for (const RowMark& m : map.rows) row_at[m.at] = m.row;

    std::string out = plain ? "Простой код (-O0).\n\n" : "Код с оптимизацией.\n\n";
    out += Variables(code) + "\n";
    out += "     адрес  байты                               команда\n";
    auto target = [&](const Insn& insn) {
        uint64_t addr = static_cast<uint64_t>(code_addr + insn.target);
        auto named = starts.find(static_cast<size_t>(insn.target));
        std::string name = named == starts.end() ? "" : " <" + named->second + ">";
        if (!insn.rip) return ' ' + Hex(addr) + name;
        // Displacements count from the next instruction: at 0x10 with size 7, target 0x100 gives
        // 0xe9.
        int64_t rel = insn.target - static_cast<int64_t>(insn.at + insn.size);
        return "[rip+" + Hex(static_cast<uint64_t>(rel), "0x%llx") + "]  # " + Hex(addr) + name;
    };
    auto show_start = [&](size_t at) {
        if (auto s = starts.find(at); s != starts.end()) out += "\n" + s->second + ":\n";
        auto r = row_at.find(at);
        // Rows count from 1; a mark of 0 or less prints no row, and one past the text prints an
        // empty row.
        if (r == row_at.end() || r->second <= 0) return;
        size_t row = static_cast<size_t>(r->second);
        std::string text = row <= rows.size() ? rows[row - 1] : "";
        out += Hex(row, "%4llu") + " | " + text + "\n";
    };
    for (const Insn& insn : map.insns) {
        show_start(insn.at);
        // A negative target marks an instruction that refers to no place.
        std::string text = insn.text + (insn.target >= 0 ? target(insn) : "");
        out += CodeLine(static_cast<uint64_t>(code_addr) + insn.at, &code.text[insn.at], insn.size,
                        text);
    }
    for (const DataObject& d : map.data) {
        show_start(d.begin);
        // A 30-byte object takes lines of 12, 12 and 6 bytes; an empty one shows only its name.
        for (size_t at = d.begin; at < d.end; at += BytesPerLine)
            out += CodeLine(static_cast<uint64_t>(code_addr) + at, &code.text[at],
                            std::min<size_t>(BytesPerLine, d.end - at), "");
    }
    return out;
}

} // namespace ternok::tools
