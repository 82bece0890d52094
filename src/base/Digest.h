// One number for a table of values, as FNV-1a over their bits, in hexadecimal: two runs that read
// the same tables give the same number, and files recorded with it can be told apart by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class Digest {
public:
    template <class T> void add(const T* values, std::size_t n) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(values);
        for (std::size_t k = 0; k < n * sizeof(T); k++)
            value = (value ^ bytes[k]) * 1099511628211ULL;
    }
    void add(int number) { add(&number, 1); }
    std::string text() const {
        char hex[20];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
        return hex;
    }

private:
    std::uint64_t value = 14695981039346656037ULL;
};
