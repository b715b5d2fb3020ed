// The DOS Cyrillic code page: every byte of the screen and of the program
// text is a CP866 code. Texts are written in the source as UTF-8 and turned
// into CP866 bytes at compile time with the _cp suffix:
//     con::cprintf("%s", "Выход"_cp);
#pragma once

#include <cstddef>
#include <cstdint>

namespace ternok {

// Unicode of each CP866 code as the screen shows it (0-31 and 127 as the
// classic glyphs, 255 as a no-break space).
inline constexpr char32_t Cp866ToUnicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 8
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 24
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, // 32
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 48
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, // 64
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, // 80
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, // 96
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, // 112
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, //
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 128 А
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 144 Р
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 160 а
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // 224 р
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, // 240 Ё
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0, //
};

// The CP866 code of a Unicode character, or -1 when the code page has none.
// Control characters map to themselves.
constexpr int UnicodeToCp866(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    if (u >= 0x0410 && u <= 0x043F) return static_cast<int>(u - 0x0410 + 128);
    if (u >= 0x0440 && u <= 0x044F) return static_cast<int>(u - 0x0440 + 224);
    for (int c = 128; c < 256; ++c)
        if (Cp866ToUnicode[c] == u) return c;
    for (int c = 1; c < 32; ++c) // the glyphs of the low codes, such as ► and ◄
        if (Cp866ToUnicode[c] == u) return c;
    if (u == 0x2302) return 127;
    return -1;
}

// Decodes one UTF-8 character from s[i...]; advances i. Invalid bytes give
// U+FFFD and advance by one.
constexpr char32_t DecodeUtf8(const char* s, std::size_t n, std::size_t& i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > n) {
        ++i;
        return 0xFFFD;
    }
    char32_t u = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        if ((b(i + k) & 0xc0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        u = (u << 6) | (b(i + k) & 0x3f);
    }
    i += len;
    return u;
}

// Appends the UTF-8 form of u to out, returns the number of bytes (1-4).
int EncodeUtf8(char32_t u, char* out);

namespace cp866_detail {

template <std::size_t N>
struct Utf8Literal {
    char text[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

template <std::size_t N>
consteval std::size_t CountChars(const char (&s)[N]) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < N;) {
        DecodeUtf8(s, N - 1, i);
        ++count;
    }
    return count;
}

template <std::size_t M>
struct Cp866Text {
    char data[M]{};
};

template <Utf8Literal S>
consteval auto Convert() {
    Cp866Text<CountChars(S.text) + 1> out;
    constexpr std::size_t n = sizeof(S.text) - 1;
    std::size_t k = 0;
    for (std::size_t i = 0; i < n;) {
        int c = UnicodeToCp866(DecodeUtf8(S.text, n, i));
        if (c < 0) throw "character not in CP866"; // stops the build
        out.data[k++] = static_cast<char>(c);
    }
    return out;
}

template <Utf8Literal S>
inline constexpr auto Converted = Convert<S>();

} // namespace cp866_detail

// "Текст"_cp: the NUL-terminated CP866 bytes of a UTF-8 literal.
template <cp866_detail::Utf8Literal S>
constexpr const char* operator""_cp() {
    return cp866_detail::Converted<S>.data;
}

} // namespace ternok
