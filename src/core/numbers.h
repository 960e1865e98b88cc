#pragma once
// Decimal numbers as the tools print them, read without the locale.
#include <string_view>

namespace numbers {

// The double a decimal text stands for when from_chars finds it out of range: infinity when
// its magnitude lies beyond the largest double, zero when it lies below the smallest, with
// the text's sign either way. The text is an optional sign, digits with at most one point,
// and an optional exponent ("e" or "E", an optional sign, digits).
double beyond_range(std::string_view text);

}  // namespace numbers
