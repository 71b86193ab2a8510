// Expected bytes written field by field, little-endian, into a byte vector or a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vq::test {

// Appends each value to the end of one growing container and returns the object itself, so calls
// chain in field order. Integers are split by shifts, which keeps the result independent of the
// host's byte order.
template <class Storage> struct BasicBytes {
    Storage b;
    BasicBytes& u8(uint8_t v) {
        b.push_back(static_cast<typename Storage::value_type>(v));
        return *this;
    }
    // 0x1234 is stored as 34 12.
    BasicBytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    // The unsigned cast keeps the two's complement bits: -2 becomes FE FF FF FF.
    BasicBytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    BasicBytes& u32(uint32_t v) {
        return u8(v & 0xFF).u8((v >> 8) & 0xFF).u8((v >> 16) & 0xFF).u8(v >> 24);
    }
    // Adds neither length nor terminator; zero bytes inside the string are kept.
    BasicBytes& raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Bytes given as numbers.
    BasicBytes& u8s(std::initializer_list<int> values) {
        // Only the low 8 bits survive, so -1 gives FF.
        for (const int v : values)
            u8(static_cast<uint8_t>(v));
        return *this;
    }
    // A 32-bit length and the bytes.
    BasicBytes& str(const std::string& s) { return i32(static_cast<int32_t>(s.size())).raw(s); }
    BasicBytes& add(const BasicBytes& o) {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
    BasicBytes& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    int32_t size() const { return static_cast<int32_t>(b.size()); }
};

using ByteVector = BasicBytes<std::vector<uint8_t>>;
using ByteString = BasicBytes<std::string>;

} // namespace vq::test
