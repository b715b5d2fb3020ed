// The preprocessor's passes over the rows of the program text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/diag.h"

namespace ternok::tools {

enum class SplitError { None, TooManyRows, RowTooLong };

// Cuts "ProgText.tmp" into rows. The environment writes each row as 78 bytes,
// LF, CR; a row is taken as what lies between two LFs without the CR that
// follows the first, so LF-only and CR LF text reads the same.
SplitError SplitRecords(std::string_view file, std::vector<std::string>& rows);

// Replaces every comment "{ ... }" by blanks, so that the columns of the rest
// stay as typed. Returns the place of a '{' that is never closed.
std::optional<Place> BlankComments(std::vector<std::string>& rows);

// Latin letters to lower case, trailing blanks off.
void FoldAndTrim(std::vector<std::string>& rows);

} // namespace ternok::tools
