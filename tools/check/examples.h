// The example programs, as the build found them in examples/.
#pragma once

#include <string_view>
#include <vector>

namespace ternok::check {

struct Example {
    std::string_view name;  // "Summa.tnk"
    std::string_view bytes; // the program text file
};

const std::vector<Example>& Examples();

} // namespace ternok::check
