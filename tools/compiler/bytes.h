// Little-endian binary output, as the executable's headers and debugging
// information are written.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ternok::tools {

class ByteWriter {
  public:
    template <typename T>
    void Put(T value) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T)); // the target is little-endian, like the host
        out.append(bytes, sizeof(T));
    }
    template <typename T>
    void PutAt(size_t at, T value) {
        std::memcpy(&out[at], &value, sizeof(T));
    }
    void Uleb(uint64_t v) {
        do {
            uint8_t byte = v & 0x7f;
            v >>= 7;
            Put<uint8_t>(v ? byte | 0x80 : byte);
        } while (v);
    }
    void Sleb(int64_t v) {
        for (;;) {
            uint8_t byte = v & 0x7f;
            v >>= 7; // arithmetic
            bool done = (v == 0 && !(byte & 0x40)) || (v == -1 && (byte & 0x40));
            Put<uint8_t>(done ? byte : byte | 0x80);
            if (done) return;
        }
    }
    // The text and a terminating zero byte.
    void Str(std::string_view text) {
        out.append(text);
        out.push_back('\0');
    }
    void Pad(size_t alignment, char fill = '\0') {
        out.resize((out.size() + alignment - 1) / alignment * alignment, fill);
    }

    std::string out;
};

} // namespace ternok::tools
