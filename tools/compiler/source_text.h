// The program text as the debugger and the listing show it. The debugger
// reads it from NAME.txt beside the executable NAME (Summa.com.txt): the
// rows of "ProgText.tmp" as the student typed them, in UTF-8, one line per
// row ended by LF (the debugger counts a lone CR as a line end too, so it
// cannot read "ProgText.tmp" itself row by row), then a line that marks the
// file as the compiler's. Each executable has its own, so a Compile of
// another program changes no text an executable shows.
#pragma once

#include <string>
#include <vector>

#include "compiler/dwarf.h"

namespace ternok::tools {

// The rows as typed (`TypedRows`, common/program_text.h) in UTF-8, trailing
// blanks off.
std::vector<std::string> SourceRows(const std::vector<std::string>& typed);

// "Summa.com.txt" for "Summa.com".
std::string DebugTextName(const std::string& executable);

// The file and folder the debugging information names for the text.
SourceFile DebugSource(const std::string& text_name);

enum class TextResult { Written, NotOurs, CannotWrite };

// Writes the rows under `name`, unless a file stands there that is not one
// the compiler wrote (without its last line): a student's own file is never
// replaced.
TextResult WriteDebugText(const std::string& name, const std::vector<std::string>& rows);

} // namespace ternok::tools
