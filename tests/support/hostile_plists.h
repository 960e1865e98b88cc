#pragma once
// Property lists that cost far more to expand than they take, as a hostile app bundle may
// ship them: each is the value of `key` in the list's top dictionary.
//
//     home.text("Applications/Bomb.app/Contents/Info.plist", support::reference_bomb("X"));
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// A binary list whose objects refer to one another: the innermost an empty array, each of
// the `levels` arrays above it holding the one before twice, so that the list of a few
// hundred bytes expands to 2^levels copies of the innermost.
std::string reference_bomb(std::string_view key, int levels = 40);

// An XML list of `depth` arrays nested one in the other (7.5 MB at the default).
std::string nested_xml(std::string_view key, std::size_t depth = 500'000);

// A binary list of few objects and many bytes: an array of `references` references to one
// string of `string_bytes` bytes of `fill` (4 MB a hundred thousand times at the default,
// from a file of 4 MB).
std::string heavy_references(std::string_view key, std::size_t string_bytes = 4 << 20,
                             std::size_t references = 100'000, char fill = 'x');

// The nested arrays of `nested_xml` behind markup a reader may take for the start of quoted
// text running on to a later quote: an apostrophe in an attribute (`<array x='>`), and a "["
// in a quoted part of the document type. An XML parser reads on past both.
std::string nested_behind_apostrophe(std::string_view key, std::size_t depth = 500'000);
std::string nested_behind_quoted_bracket(std::string_view key, std::size_t depth = 500'000);

// An XML dictionary of `count` keys beside `key` that all fall in one bucket of libplist's
// key table, so that each key set compares it with all those before it.
std::string colliding_keys(std::string_view key, std::size_t count = 65'536);

// A binary list whose one key ("A", U+0000, "B" in UTF-16, holding `true`) is longer than
// the C string libplist makes of it, which its own check stops at as the keys are listed.
std::string zero_in_utf16_key();

// An XML string of `count` entities ("&amp;"), each of which makes libplist move the rest of
// the string (5 MB at the default).
std::string entity_string(std::string_view key, std::size_t count = 1'000'000);

// One list of each kind above that would expand past what the defaults stand-in lets a list
// cost, under `key` or beside it: the eight an app's Info list may be, each with a word for
// what it holds.
struct HostileList {
    std::string_view what;
    std::string bytes;
};
std::vector<HostileList> lists_past_the_limits(std::string_view key);

// A binary list whose `key` holds one string of `bytes` bytes of `fill`: a value far longer
// than any setting, within every limit a list may cost.
std::string long_string(std::string_view key, std::size_t bytes = 1 << 20, char fill = 'a');

// A binary list of one megabyte within every limit that prints close to 40 MB: `key` holds
// six references to a megabyte of control characters, each written as six ("\U0001").
std::string loud_value(std::string_view key);

// The lists past the limits and the two loud values within them, each under `key`: every
// Info list whose `key` an app's reading must refuse or bound.
std::vector<HostileList> hostile_values(std::string_view key);

}  // namespace support
