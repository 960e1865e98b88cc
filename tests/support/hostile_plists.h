#pragma once
// Property lists that cost far more to expand than they take, as a hostile app bundle may
// ship them: each is the value of `key` in the list's top dictionary.
//
//     home.text("Applications/Bomb.app/Contents/Info.plist", support::reference_bomb("X"));
#include <cstddef>
#include <string>
#include <string_view>

namespace support {

// A binary list whose objects refer to one another: the innermost an empty array, each of
// the `levels` arrays above it holding the one before twice, so that the list of a few
// hundred bytes expands to 2^levels copies of the innermost.
std::string reference_bomb(std::string_view key, int levels = 40);

// An XML list of `depth` arrays nested one in the other (7.5 MB at the default).
std::string nested_xml(std::string_view key, std::size_t depth = 500'000);

}  // namespace support
