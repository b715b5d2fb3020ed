// The program text "ProgText.tmp": its records, the preprocessor's passes
// over them, and the rows as the student typed them, which the messages of
// the later tools show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/diag.h"

namespace ternok::tools {

constexpr const char* ProgramTextName = "ProgText.tmp";
// Far more than the 108 records of 80 bytes, so that a slightly malformed file
// is still judged by its rows.
constexpr size_t ProgramTextLimit = 64 * 1024;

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

// The rows of "ProgText.tmp" (CP866, as typed: comments, capitals) when the
// preprocessor's passes make them `lines`, the lines a later tool read;
// `lines` themselves when the file is missing or holds another text (the
// tools run by hand, or a phase of one's own between them). Either way row
// N is line N column for column, so a message's caret stays right.
std::vector<std::string> TypedRows(const std::vector<std::string>& lines);

} // namespace ternok::tools
