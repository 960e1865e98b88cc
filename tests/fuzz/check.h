#pragma once
// What every fuzz target shares: the input as text and a check that stops the run, so a
// broken promise of a reader is reported like a sanitizer's finding, with the input saved.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/text.h"

namespace fuzz {

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void check(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", promise);
    std::abort();
}

// The reader's answers go to the front end as text.
inline void check_text(std::string_view answer, const char* what) { check(text::is_utf8(answer), what); }

}  // namespace fuzz
