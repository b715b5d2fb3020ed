// The program text as the debugger and the listing show it: "ProgText.txt",
// the rows of "ProgText.tmp" as the student typed them, in UTF-8, one line
// per row ended by LF. The debugger counts a lone CR as a line end too, so it
// cannot read "ProgText.tmp" itself row by row.
#pragma once

#include <string>
#include <vector>

#include "common/tokens.h"

namespace ternok::tools {

constexpr const char* SourceName = "ProgText.txt";

// The rows of "ProgText.tmp" when it holds the text that was compiled (its
// rows fold to the lines in the token file); the token file's lines when it
// does not, or when it cannot be read.
std::vector<std::string> SourceRows(const TokenFile& tokens);

std::string SourceFileText(const std::vector<std::string>& rows);

} // namespace ternok::tools
