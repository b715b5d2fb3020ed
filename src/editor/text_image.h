// The program text file image of a grid: rows 0 up to the last non-blank
// row, each as its 78 cells followed by LF and then CR. Save, Compile and
// the emergency save all write exactly these bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/grid.h"

namespace ternok {

constexpr std::size_t RecordSize = MaxX + 2;
constexpr std::size_t MaxTextFileSize = MAX * RecordSize;

// Writes the file image of `grid` (MAX x MaxX cells) into `out`, which
// holds MaxTextFileSize bytes; returns its size. Async-signal-safe.
std::size_t FormatProgramText(const uint8_t* grid, uint8_t* out);

} // namespace ternok
