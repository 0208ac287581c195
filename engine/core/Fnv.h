#pragma once
// FNV-1a, 64 bits: a quick fingerprint of bytes that stays the same on every machine and build
// (no secret: anyone can make two inputs share one).
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vs {

struct Fnv1a {
    uint64_t h = 0xcbf29ce484222325ull;
    void add(std::string_view bytes) {
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
    }
    std::string hex() const {
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
        return out;
    }
};

}  // namespace vs
