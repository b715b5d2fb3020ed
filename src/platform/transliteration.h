// Russian in Latin letters, for a terminal that can show no Cyrillic: one
// fixed table, a common romanisation ("Новая" -> "Novaya"). Each letter also
// has a brief form of at most one letter, for a row without room, and щ a
// form between the two.
#pragma once

#include <cstdint>
#include <string_view>

namespace ternok {

struct Latin {
    std::string_view latin; // empty: the code is not a letter
    std::string_view brief;
    std::string_view shorter = {}; // tried before brief, where there is one
    bool operator==(const Latin&) const = default;
};

// The Latin letters of a CP866 letter.
Latin LatinOf(uint8_t code);

} // namespace ternok
