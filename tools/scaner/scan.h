// The scanner: preprocessed lines to tokens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/diag.h"
#include "common/tokens.h"

namespace ternok::tools {

struct ScanError {
    int code;
    Place at;
    std::string what;
    // A fault of Phase01.tmp, not of the program: the phase before wrote a
    // byte the text cannot hold, and the program's row has nothing to show.
    bool of_file = false;
};

struct ScanResult {
    std::vector<Token> tokens;
    std::optional<ScanError> error; // the first fault; the tokens before it are kept
};

ScanResult Scan(const std::vector<std::string>& lines);

} // namespace ternok::tools
