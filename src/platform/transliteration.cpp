/*
 * Turns a CP866 byte into its Latin spellings by plain indexing: LatinOf picks a table from the
 * byte's range, so the entries must stay in code page order.
 */
#include "platform/transliteration.h"

namespace ternok {

namespace {

// а to я, then Ё ё Є є Ї ї Ў ў (CP866 240-247). The soft and hard signs
// have no brief form: they are the first to go where room is short.
constexpr Latin Lower[32] = {
    {"a", "a", {}},       {"b", "b", {}},  {"v", "v", {}},  {"g", "g", {}},  {"d", "d", {}},
    {"e", "e", {}},       {"zh", "z", {}}, {"z", "z", {}},  {"i", "i", {}},  {"y", "y", {}},
    {"k", "k", {}},       {"l", "l", {}},  {"m", "m", {}},  {"n", "n", {}},  {"o", "o", {}},
    {"p", "p", {}},       {"r", "r", {}},  {"s", "s", {}},  {"t", "t", {}},  {"u", "u", {}},
    {"f", "f", {}},       {"kh", "h", {}}, {"ts", "c", {}}, {"ch", "c", {}}, {"sh", "s", {}},
    {"shch", "s", "sch"}, {"\"", "", {}},  {"y", "y", {}},  {"'", "", {}},   {"e", "e", {}},
    {"yu", "u", {}},      {"ya", "a", {}},
};
// The order of Lower, entry for entry; in a spelling of several letters only the first is a
// capital ("Zh").
constexpr Latin Upper[32] = {
    {"A", "A", {}},       {"B", "B", {}},  {"V", "V", {}},  {"G", "G", {}},  {"D", "D", {}},
    {"E", "E", {}},       {"Zh", "Z", {}}, {"Z", "Z", {}},  {"I", "I", {}},  {"Y", "Y", {}},
    {"K", "K", {}},       {"L", "L", {}},  {"M", "M", {}},  {"N", "N", {}},  {"O", "O", {}},
    {"P", "P", {}},       {"R", "R", {}},  {"S", "S", {}},  {"T", "T", {}},  {"U", "U", {}},
    {"F", "F", {}},       {"Kh", "H", {}}, {"Ts", "C", {}}, {"Ch", "C", {}}, {"Sh", "S", {}},
    {"Shch", "S", "Sch"}, {"\"", "", {}},  {"Y", "Y", {}},  {"'", "", {}},   {"E", "E", {}},
    {"Yu", "U", {}},      {"Ya", "A", {}},
};
// Capital and small alternate here: 240 gives "Yo", 241 "yo".
constexpr Latin Others[8] = {
    {"Yo", "E", {}}, {"yo", "e", {}}, {"Ye", "E", {}}, {"ye", "e", {}},
    {"Yi", "I", {}}, {"yi", "i", {}}, {"U", "U", {}},  {"u", "u", {}},
};

} // namespace

Latin LatinOf(uint8_t code) {
    if (code >= 128 && code < 160) return Upper[code - 128];
    if (code >= 160 && code < 176) return Lower[code - 160];
    // CP866 splits the small letters: а to п stand at 160-175, р to я from 224. So щ, 233, is
    // entry 233 - 224 + 16 = 25, "shch".
    if (code >= 224 && code < 240) return Lower[code - 224 + 16];
    if (code >= 240 && code < 248) return Others[code - 240];
    // Codes below 128, those from 176 to 223 and those from 248 up end here, with all three views
    // empty.
    return {};
}

} // namespace ternok
