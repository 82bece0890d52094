// The position in a standard container of an index that the interfaces keep as int, so that
// subscripts read without a cast at each use.
#pragma once

#include <cstddef>

inline std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}
