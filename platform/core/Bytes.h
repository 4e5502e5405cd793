// Little-endian numbers and names read off a byte string, in the layouts the page's build writes
// (web/table-bytes.mjs). Nothing here checks what is left: callers check Left() first, so each
// table reports its own damage in its own words.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace fw {

class ByteReader {
public:
    ByteReader(const std::string& bytes, size_t at) : bytes_(bytes), at_(at) {}
    size_t Left() const { return bytes_.size() - at_; }
    uint32_t Uint(int n) {
        uint32_t v = 0;
        for (int k = 0; k < n; ++k) v |= uint32_t(static_cast<unsigned char>(bytes_[at_++])) << (8 * k);
        return v;
    }
    float F32() {
        const uint32_t bits = Uint(4);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::string Take(size_t n) {
        std::string s = bytes_.substr(at_, n);
        at_ += n;
        return s;
    }

private:
    const std::string& bytes_;
    size_t at_;
};

}  // namespace fw
