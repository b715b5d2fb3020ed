// The listing that -S writes beside the executable: where each variable is,
// then the code in the order it lies in the file, each routine under its
// name and, in "main", each row of the program text that made code followed
// by the addresses, bytes and instructions made for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/codegen.h"

namespace ternok::tools {

// "Zero.com" -> "Zero.lst": the name with ".lst" for its extension.
std::string ListingName(const std::string& executable);

// `rows` are the program text's rows in UTF-8 (source_text.h).
std::string Listing(const MachineCode& code, const std::vector<std::string>& rows,
                    int64_t code_addr, bool plain);

} // namespace ternok::tools
