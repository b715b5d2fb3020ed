// The fuzz targets, one file each.
#pragma once

#include "fuzz_common.h"

namespace ternok::fuzz {

// Key streams through the whole editor on a headless backend, against a
// model of the editing rules (key_fuzz.cpp).
const Target& KeyTarget();
// A program's output through the child-output interpreter (child_output_fuzz.cpp).
const Target& ChildOutputTarget();
// Escape-heavy streams through the same interpreter: short, so that many of
// them, cut into pieces of every size, meet libvterm's decoders and parser
// in every order (child_output_fuzz.cpp).
const Target& ChildEscapesTarget();
// Files through Read against a reference reader, and Save then Read of
// grids (file_fuzz.cpp).
const Target& FileTarget();

} // namespace ternok::fuzz
