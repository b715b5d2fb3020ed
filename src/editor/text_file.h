// The program text file: rows 0 up to the last non-blank row, each as its
// 78 cells followed by LF and then CR. Save, Compile and the emergency save
// all write exactly these bytes. The reader also takes CR LF, LF CR,
// LF-only and CR-only files, tabs, control bytes and long lines, and maps
// them into the grid.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/grid.h"

namespace ternok {

// ---- Writing ------------------------------------------------------------------

constexpr std::size_t RecordSize = MaxX + 2;
constexpr std::size_t MaxTextFileSize = MAX * RecordSize;

// Writes the file image of `grid` (MAX x MaxX cells) into `out`, which
// holds MaxTextFileSize bytes; returns its size. Async-signal-safe.
std::size_t FormatProgramText(const uint8_t* grid, uint8_t* out);

// ---- Reading ------------------------------------------------------------------

// Fills a grid from the bytes of a file, in as many pieces as they come.
struct TextLoader {
    uint8_t* grid; // MAX x MaxX cells, blanked by StartLoading
    unsigned row = 0, col = 0;
    bool overflow = false; // a byte came with every row already filled
};

void StartLoading(TextLoader& loader, uint8_t* grid);
// False once the text no longer fits: the rest is not loaded.
bool LoadBytes(TextLoader& loader, const uint8_t* bytes, std::size_t n);

} // namespace ternok
