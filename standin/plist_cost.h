#pragma once
// What libplist would spend reading a property list, measured before it is handed the bytes
// and read as libplist 2.2 reads them: the objects it would make and how deep they nest, the
// bytes of their strings and data with every reference counted, and the work its XML reader
// does on entities and dictionary keys. A list past a limit is never handed over.
//
// A binary list is walked object by object, every reference expanded as the library expands
// it, each object measured once. An XML list is read with the library's own reading of the
// markup (which tells quoted text by double quotes alone, a document type by its own rules,
// and text by "<" alone), step for step; what that reading cannot follow, such as a NUL
// byte, is refused.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plist_cost {

struct Limits {
    std::uint64_t objects = 0;  // objects made, every reference counted
    int depth = 0;              // nesting, the top object at 1
    std::uint64_t bytes = 0;    // bytes of strings, keys and data
    std::uint64_t work = 0;     // bytes the XML reader moves and compares beyond reading them once
};

// Far above any Info list or preferences file (at most 8 MB, a few thousand objects); below
// what would take the parser more than a second or pass the stand-in's memory (a million
// objects take libplist about 120 MB and up to 0.8 s, a gigabyte of work about 0.1 s).
inline constexpr Limits LIMITS{1 << 20, 128, std::uint64_t{32} << 20, std::uint64_t{1} << 30};

struct Cost {
    bool refused = false;   // past a limit, or beyond what the reading follows
    bool readable = false;  // the library would answer a list (for XML exactly; binary: well formed)
    std::uint64_t objects = 0, bytes = 0, work = 0;
    int depth = 0;
};

namespace detail {

inline bool over(const Cost& cost, const Limits& limits) {
    return cost.objects > limits.objects || cost.depth > limits.depth || cost.bytes > limits.bytes ||
           cost.work > limits.work;
}

inline Cost refusal() { return Cost{.refused = true}; }

// ---- Binary lists -------------------------------------------------------------------------

inline std::uint64_t big_endian(std::string_view bytes, std::uint64_t at, std::uint64_t size) {
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The trailer's layout: an offset table giving where each object starts, objects referring
// to one another by their number in it.
struct Layout {
    std::string_view bytes;
    std::uint64_t offset_size = 0, ref_size = 0, table = 0, count = 0, top = 0;
};

inline std::optional<Layout> layout_of(std::string_view bytes) {
    constexpr std::uint64_t TRAILER = 32, HEADING = 8;
    if (bytes.size() < HEADING + TRAILER) return std::nullopt;
    const std::uint64_t trailer = bytes.size() - TRAILER;
    Layout list{bytes, big_endian(bytes, trailer + 6, 1), big_endian(bytes, trailer + 7, 1),
                big_endian(bytes, trailer + 24, 8), big_endian(bytes, trailer + 8, 8), big_endian(bytes, trailer + 16, 8)};
    if (list.offset_size < 1 || list.offset_size > 8 || list.ref_size < 1 || list.ref_size > 8) return std::nullopt;
    if (list.table < HEADING || list.table > trailer || list.count == 0 || list.top >= list.count) return std::nullopt;
    if (list.count > (trailer - list.table) / list.offset_size) return std::nullopt;
    return list;
}

// One object as its marker says: its kind (the marker's high four bits), its size (members
// of an array or set, entries of a dictionary, units of a string or data) and where what
// follows the marker begins.
struct Object {
    unsigned kind = 0;
    std::uint64_t size = 0, at = 0;
};

inline bool is_container(unsigned kind) { return kind >= 0xA && kind <= 0xD; }

inline bool is_sized(unsigned kind) { return is_container(kind) || (kind >= 0x4 && kind <= 0x6); }

inline std::optional<Object> object_at(const Layout& list, std::uint64_t index) {
    const std::uint64_t at = big_endian(list.bytes, list.table + index * list.offset_size, list.offset_size);
    if (at < 8 || at >= list.table) return std::nullopt;
    const unsigned marker = static_cast<unsigned char>(list.bytes[at]);
    Object object{marker >> 4, marker & 0x0Fu, at + 1};
    if (object.size != 0x0F || !is_sized(object.kind)) return object;
    // The size follows as an integer object of 1, 2, 4 or 8 bytes.
    if (object.at >= list.table) return std::nullopt;
    const unsigned size_marker = static_cast<unsigned char>(list.bytes[object.at]);
    const std::uint64_t width = std::uint64_t{1} << (size_marker & 0x0F);
    if (size_marker >> 4 != 0x1 || width > 8 || object.at + 1 + width > list.table) return std::nullopt;
    object.size = big_endian(list.bytes, object.at + 1, width);
    object.at += 1 + width;
    return object;
}

// The references a container holds (a key and a value for each dictionary entry), none when
// they would run past the objects.
inline std::optional<std::uint64_t> references_of(const Layout& list, const Object& object) {
    const std::uint64_t room = (list.table - object.at) / list.ref_size;
    const std::uint64_t per_member = object.kind == 0xD ? 2 : 1;
    if (object.size > room / per_member) return std::nullopt;
    return object.size * per_member;
}

// The bytes the library allocates for a value: a string's, data's, and a UTF-16 string's as
// UTF-8 (up to three bytes a unit); none when they would run past the objects.
inline std::optional<std::uint64_t> payload_of(const Layout& list, const Object& object) {
    if (object.kind < 0x4 || object.kind > 0x6) return 0;
    const std::uint64_t room = list.table - object.at;
    const std::uint64_t read = object.kind == 0x6 ? 2 : 1;
    if (object.size > room / read) return std::nullopt;
    return object.kind == 0x6 ? object.size * 3 : object.size;
}

// Whether a dictionary's key is one the library can hand back: a UTF-16 key holding U+0000
// would stop its own check of the key's length (an assertion) as the dictionary is listed.
inline bool usable_key(const Layout& list, std::uint64_t index) {
    auto key = object_at(list, index);
    if (!key || key->kind != 0x6) return true;
    for (std::uint64_t unit = 0; unit < key->size; ++unit) {
        if (big_endian(list.bytes, key->at + 2 * unit, 2) == 0) return false;
    }
    return true;
}

// What one object expands to, kept so that each object is measured once.
struct Expansion {
    std::uint64_t objects = 0, bytes = 0;
    int height = 0;  // levels below it
    enum { unseen, open, done } state = unseen;
};

struct Walk {
    const Layout& list;
    const Limits& limits;
    std::vector<Expansion> seen;
};

inline bool expand(Walk& walk, std::uint64_t index, int depth);

inline bool add_member(Walk& walk, Expansion& into, std::uint64_t member, int depth) {
    if (member >= walk.list.count || !expand(walk, member, depth + 1)) return false;
    const Expansion& below = walk.seen[member];
    into.objects += below.objects;
    into.bytes += below.bytes;
    into.height = std::max(into.height, below.height + 1);
    return into.objects <= walk.limits.objects && into.bytes <= walk.limits.bytes;
}

inline bool expand_fresh(Walk& walk, std::uint64_t index, int depth) {
    auto object = object_at(walk.list, index);
    auto payload = object ? payload_of(walk.list, *object) : std::nullopt;
    if (!payload) return false;
    Expansion here{1, *payload, 0, Expansion::open};
    walk.seen[index] = here;
    if (is_container(object->kind)) {
        auto references = references_of(walk.list, *object);
        if (!references) return false;
        for (std::uint64_t i = 0; i < *references; ++i) {
            const std::uint64_t member = big_endian(walk.list.bytes, object->at + i * walk.list.ref_size, walk.list.ref_size);
            if (!add_member(walk, here, member, depth)) return false;
            if (object->kind == 0xD && i < object->size && !usable_key(walk.list, member)) return false;
        }
    }
    here.state = Expansion::done;
    walk.seen[index] = here;
    return here.bytes <= walk.limits.bytes;
}

// Whether the object at `depth` expands within the limits; a reference back into an object
// being expanded (a cycle) is refused.
inline bool expand(Walk& walk, std::uint64_t index, int depth) {
    const Expansion& known = walk.seen[index];
    if (depth > walk.limits.depth || known.state == Expansion::open) return false;
    if (known.state == Expansion::done) return depth + known.height <= walk.limits.depth;
    return expand_fresh(walk, index, depth);
}

// ---- XML lists ----------------------------------------------------------------------------

// A dictionary being read: its keys, and how many fall in each of the library's 4,096 hash
// buckets once it keeps them in its table (past 250 entries).
struct Keys {
    std::unordered_set<std::string> names;
    std::vector<std::uint32_t> buckets;
};

struct Parent {
    bool dict = false;
    Keys keys;
};

struct Reading {
    std::string_view text;
    Cost cost{};
    std::size_t pos = 0;
    std::string open{};             // the library's path of open elements: 'p' plist, 'd' dict, 'a' array
    std::vector<Parent> parents{};  // the object each new one goes into, the top one first
    bool has_root = false, has_content = false;
    std::optional<std::string> key{};  // the key waiting for its value
};

// How a step of the reading ends: it goes on, the list is complete, or it cannot be read.
enum class Step { next, complete, failed };

inline bool at_end(const Reading& r) { return r.pos >= r.text.size(); }

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool starts_with(const Reading& r, std::string_view word) { return r.text.substr(r.pos).starts_with(word); }

inline void skip_spaces(Reading& r) {
    while (!at_end(r) && is_space(r.text[r.pos])) ++r.pos;
}

inline void find_char(Reading& r, char c) { r.pos = std::min(r.text.find(c, r.pos), r.text.size()); }

// Past a double-quoted stretch, from its opening quote to its closing one; false at the end.
inline bool skip_quoted(Reading& r) {
    ++r.pos;
    find_char(r, '"');
    return !at_end(r);
}

// To the next `word`, stopping where the word could no longer fit whole (where the library
// stops too, and then looks at what is there).
inline void find_word(Reading& r, std::string_view word, bool quotes) {
    while (r.pos + word.size() < r.text.size() && !starts_with(r, word)) {
        if (quotes && r.text[r.pos] == '"' && !skip_quoted(r)) return;
        ++r.pos;
    }
}

inline bool found_word(Reading& r, std::string_view word) {
    if (r.pos + word.size() > r.text.size() || !starts_with(r, word)) return false;
    r.pos += word.size();
    return true;
}

inline void find_any(Reading& r, std::string_view chars, bool quotes) {
    for (; !at_end(r); ++r.pos) {
        if (quotes && r.text[r.pos] == '"' && !skip_quoted(r)) return;
        if (chars.find(r.text[r.pos]) != std::string_view::npos) return;
    }
}

inline Step processing_instruction(Reading& r) {
    find_word(r, "?>", true);
    return found_word(r, "?>") ? Step::next : Step::failed;
}

// A document type, whose internal subset in brackets ends only at "]>".
inline Step document_type(Reading& r) {
    r.pos += 8;
    while (!at_end(r)) {
        find_any(r, " \t\r\n[>", true);
        if (at_end(r)) return Step::failed;
        if (r.text[r.pos] == '>') return ++r.pos, Step::next;
        if (r.text[r.pos] == '[') {
            find_word(r, "]>", true);
            return found_word(r, "]>") ? Step::next : Step::failed;
        }
        skip_spaces(r);
    }
    return Step::next;
}

inline Step declaration(Reading& r) {
    const std::size_t left = r.text.size() - r.pos;
    if (left > 3 && starts_with(r, "!--")) {
        r.pos += 3;
        find_word(r, "-->", false);
        return found_word(r, "-->") ? Step::next : Step::failed;
    }
    if (left > 8 && starts_with(r, "!DOCTYPE")) return document_type(r);
    return Step::failed;
}

// The library's hash of a dictionary key (djb2 over its bytes as signed chars), and its bucket.
inline unsigned bucket_of(std::string_view key) {
    unsigned hash = 5381;
    for (char c : key) hash = (hash << 5) + hash + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(c)));
    return hash & 0xFFF;
}

// A step from one key to the next in the library's list or table: a jump through memory,
// counted as what moving 128 bytes costs.
inline constexpr std::uint64_t STEP = 128;

// A key set into a dictionary, charged as the library looks it up and inserts it: a step and
// a comparison for every key before it while it keeps them in a list, for those of its bucket
// (twice) once it keeps a table; a key set again walks the whole list.
inline void set_key(Reading& r, Keys& keys, const std::string& key) {
    const std::uint64_t entries = keys.names.size(), compare = STEP + key.size();
    const bool hashed = !keys.buckets.empty();
    const unsigned bucket = bucket_of(key);
    r.cost.work += hashed ? 2 * std::uint64_t{keys.buckets[bucket]} * compare : entries * compare;
    if (!keys.names.insert(key).second) {
        r.cost.work += entries * STEP;
        return;
    }
    if (hashed) {
        ++keys.buckets[bucket];
    } else if (keys.names.size() > 250) {
        keys.buckets.assign(4096, 0);
        for (const auto& name : keys.names) ++keys.buckets[bucket_of(name)];
    }
}

// One stretch of text between markup, or the inside of a CDATA section.
struct Piece {
    std::string_view text;
    bool cdata = false;
};

inline void add_piece(std::vector<Piece>& pieces, std::size_t from, std::size_t to, const Reading& r, bool cdata) {
    pieces.push_back({r.text.substr(from, to - from), cdata});
}

// A comment or CDATA section inside a value; the text before it is a piece of its own.
inline bool inner_markup(Reading& r, std::vector<Piece>& pieces, std::size_t from, std::size_t lt) {
    ++r.pos;
    if (r.pos + 1 >= r.text.size()) return false;
    if (starts_with(r, "--")) {
        add_piece(pieces, from, lt, r, false);
        r.pos += 2;
        find_word(r, "-->", false);
        return found_word(r, "-->");
    }
    if (r.text[r.pos] != '[') return false;
    ++r.pos;
    if (r.pos + 8 >= r.text.size() || !starts_with(r, "CDATA[")) return false;
    if (lt > from) add_piece(pieces, from, lt, r, false);
    r.pos += 6;
    const std::size_t inside = r.pos;
    find_word(r, "]]>", false);
    const std::size_t end = r.pos;
    if (!found_word(r, "]]>")) return false;
    add_piece(pieces, inside, end, r, true);
    return true;
}

// A value's text up to its closing tag, in the pieces the library keeps; none when the
// markup inside is not a comment or CDATA, or the closing tag is not this one.
inline std::optional<std::vector<Piece>> value_pieces(Reading& r, std::string_view tag, bool skip_leading) {
    std::vector<Piece> pieces;
    if (skip_leading) skip_spaces(r);
    std::size_t from = 0, lt = 0;
    for (;;) {
        from = r.pos;
        find_char(r, '<');
        lt = r.pos;
        if (at_end(r) || ++r.pos >= r.text.size()) return std::nullopt;
        if (r.text[r.pos] == '/') break;
        if (r.text[r.pos] != '!' || !inner_markup(r, pieces, from, lt)) return std::nullopt;
    }
    ++r.pos;
    if (r.pos + tag.size() >= r.text.size() || !starts_with(r, tag)) return std::nullopt;
    r.pos += tag.size();
    skip_spaces(r);
    if (at_end(r) || r.text[r.pos] != '>') return std::nullopt;
    ++r.pos;
    if (lt > from) add_piece(pieces, from, lt, r, false);
    return pieces;
}

inline std::string utf8_of(std::uint64_t code) {
    std::string out;
    if (code >= 0x10000) {
        out = {static_cast<char>(0xF0 + ((code >> 18) & 0x7)), static_cast<char>(0x80 + ((code >> 12) & 0x3F)),
               static_cast<char>(0x80 + ((code >> 6) & 0x3F)), static_cast<char>(0x80 + (code & 0x3F))};
    } else if (code >= 0x800) {
        out = {static_cast<char>(0xE0 + ((code >> 12) & 0xF)), static_cast<char>(0x80 + ((code >> 6) & 0x3F)),
               static_cast<char>(0x80 + (code & 0x3F))};
    } else if (code >= 0x80) {
        out = {static_cast<char>(0xC0 + ((code >> 6) & 0x1F)), static_cast<char>(0x80 + (code & 0x3F))};
    } else {
        out = {static_cast<char>(code & 0x7F)};
    }
    return out;
}

// A numeric character reference ("#65", "#x41"), as the library reads it with strtoull.
inline std::optional<std::string> character(const std::string& name) {
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    if (name.size() > 8 || name.size() < (hex ? 3u : 2u)) return std::nullopt;
    char* end = nullptr;
    const std::uint64_t code = std::strtoull(name.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
    if (code == 0 || code > 0x10FFFF || end != name.c_str() + name.size()) return std::nullopt;
    return utf8_of(code);
}

// What an entity's name ("amp", "lt", "#x41") stands for; the library takes the five named
// ones by their first letters.
inline std::optional<std::string> entity(const std::string& name) {
    std::string_view view = name;
    if (view.starts_with("amp")) return "&";
    if (view.starts_with("apos")) return "'";
    if (view.starts_with("quot")) return "\"";
    if (view.starts_with("lt")) return "<";
    if (view.starts_with("gt")) return ">";
    if (view.starts_with('#')) return character(name);
    return std::nullopt;
}

// A piece's text with its entities replaced, as the library replaces them in place: each one
// moves the rest of the piece down (charged as work), and the piece's last byte is left as it
// is. None for an entity the library refuses.
inline std::optional<std::string> unescaped(Reading& r, std::string_view piece) {
    std::string out;
    std::size_t at = 0;
    while (at + 1 < piece.size()) {
        if (piece[at] != '&') {
            out += piece[at++];
            continue;
        }
        const std::size_t semicolon = piece.find(';', at);
        if (semicolon == std::string_view::npos || semicolon == at + 1) return std::nullopt;
        auto replaced = entity(std::string(piece.substr(at + 1, semicolon - at - 1)));
        if (!replaced) return std::nullopt;
        out += *replaced;
        r.cost.work += piece.size() - semicolon;
        at = semicolon + 1;
    }
    out += piece.substr(std::min(at, piece.size()));
    return out;
}

// The text of a string or key as the library keeps it.
inline std::optional<std::string> string_content(Reading& r, const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& piece : pieces) {
        auto text = piece.cdata ? std::optional<std::string>(std::string(piece.text)) : unescaped(r, piece.text);
        if (!text) return std::nullopt;
        out += *text;
    }
    return out;
}

enum class Kind { dict, array, scalar, string, closing, unknown };

inline Kind kind_of(std::string_view tag) {
    if (tag == "dict") return Kind::dict;
    if (tag == "array") return Kind::array;
    if (tag == "string" || tag == "key") return Kind::string;
    if (tag == "integer" || tag == "real" || tag == "true" || tag == "false" || tag == "data" || tag == "date") {
        return Kind::scalar;
    }
    if (tag.starts_with('/')) return Kind::closing;
    return Kind::unknown;
}

inline void charge_pieces(Reading& r, const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) r.cost.bytes += piece.text.size();
}

// A value's text read and charged; for a string or key, its text (empty when it has none).
inline std::optional<std::string> read_value(Reading& r, std::string_view tag, Kind kind, bool empty) {
    if (empty) return std::string();
    auto pieces = value_pieces(r, tag, kind != Kind::string);
    if (!pieces) return std::nullopt;
    if (kind != Kind::string) return charge_pieces(r, *pieces), std::string();
    auto text = string_content(r, *pieces);
    if (text) r.cost.bytes += text->size();
    return text;
}

inline Step close(Reading& r, std::string_view name) {
    const char kind = name == "dict" ? 'd' : name == "array" ? 'a' : 0;
    if (r.open.empty() || kind == 0 || r.open.back() != kind) return Step::failed;
    r.open.pop_back();
    r.parents.pop_back();
    return r.parents.empty() ? Step::complete : Step::next;
}

// A new object put where the library puts it: the top one, an array's member, or the value
// of the waiting key.
inline Step place(Reading& r, Kind kind, bool empty) {
    const bool container = kind == Kind::dict || kind == Kind::array;
    r.cost.depth = std::max(r.cost.depth, static_cast<int>(r.parents.size()) + 1);
    if (!r.has_root) {
        r.has_root = true;
        if (!container) return Step::complete;
        r.parents.push_back({kind == Kind::dict, {}});
        if (!empty) r.open += kind == Kind::dict ? 'd' : 'a';
        return Step::next;
    }
    Parent& parent = r.parents.back();
    if (parent.dict) {
        if (!r.key) return Step::failed;
        set_key(r, parent.keys, *r.key);
    }
    if (container && !empty) {
        r.open += kind == Kind::dict ? 'd' : 'a';
        r.parents.push_back({kind == Kind::dict, {}});
    }
    return Step::next;
}

inline Step element(Reading& r, const std::string& tag, bool empty) {
    if (tag == "plist") {
        r.has_content = false;
        if (r.open.empty() && r.has_root) return Step::complete;
        if (empty) return Step::failed;
        r.open += 'p';
        return Step::next;
    }
    if (tag == "/plist") {
        if (!r.has_content || r.open.empty() || r.open.back() != 'p') return Step::failed;
        r.open.pop_back();
        return Step::next;
    }
    r.has_content = true;
    const Kind kind = kind_of(tag);
    if (kind == Kind::unknown) return Step::failed;
    Step step = Step::next;
    if (kind == Kind::closing) {
        step = close(r, std::string_view(tag).substr(1));
    } else {
        ++r.cost.objects;
        auto text = kind == Kind::scalar || kind == Kind::string ? read_value(r, tag, kind, empty)
                                                                 : std::optional<std::string>(std::string());
        if (!text) return Step::failed;
        const bool waits = tag == "key" && !empty && !r.key && !r.parents.empty() && r.parents.back().dict;
        if (waits) return r.key = std::move(*text), Step::next;
        step = place(r, kind, empty);
    }
    r.key.reset();
    return step;
}

// A tag from its name to its '>': its name, and whether it ends in "/>" (the library then
// cuts the name where the '/' stands, if that is within it).
inline Step tag(Reading& r) {
    const std::size_t from = r.pos;
    find_any(r, " \r\n\t<>", false);
    if (at_end(r)) return Step::failed;
    const std::size_t length = r.pos - from;
    std::string name(r.text.substr(from, length));
    if (r.text[r.pos] != '>') find_any(r, "<>", true);
    if (at_end(r) || r.text[r.pos] != '>') return Step::failed;
    const bool empty = r.text[r.pos - 1] == '/';
    if (empty && r.pos - from - 1 < length) name.resize(r.pos - from - 1);
    ++r.pos;
    return element(r, name, empty);
}

inline Step markup(Reading& r) {
    skip_spaces(r);
    if (at_end(r)) return Step::next;
    if (r.text[r.pos] != '<' || ++r.pos >= r.text.size()) return Step::failed;
    if (r.text[r.pos] == '?') return processing_instruction(r);
    if (r.text[r.pos] == '!') return declaration(r);
    return tag(r);
}

}  // namespace detail

// A binary list ("bplist00"): what expanding it from its top object would cost.
inline Cost of_binary(std::string_view bytes, const Limits& limits = LIMITS) {
    auto list = detail::layout_of(bytes);
    if (!list) return detail::refusal();
    detail::Walk walk{*list, limits, std::vector<detail::Expansion>(list->count)};
    if (!detail::expand(walk, list->top, 1)) return detail::refusal();
    const detail::Expansion& top = walk.seen[list->top];
    return Cost{false, true, top.objects, top.bytes, 0, top.height + 1};
}

// An XML list: what the library's reading of it would cost, and whether it ends with a list.
inline Cost of_xml(std::string_view text, const Limits& limits = LIMITS) {
    if (text.size() < 8 || text.find('\0') != std::string_view::npos) return detail::refusal();
    detail::Reading r{.text = text};
    detail::Step step = detail::Step::next;
    while (step == detail::Step::next && !detail::at_end(r)) {
        step = detail::markup(r);
        if (detail::over(r.cost, limits)) return detail::refusal();
    }
    if (step == detail::Step::next) step = r.open.empty() ? detail::Step::complete : detail::Step::failed;
    r.cost.readable = step == detail::Step::complete && r.has_root;
    return r.cost;
}

// What handing the bytes to plist_from_memory would cost, read as it reads them.
inline Cost of(std::string_view bytes, const Limits& limits = LIMITS) {
    if (bytes.starts_with("bplist00")) return of_binary(bytes, limits);
    return of_xml(bytes, limits);
}

}  // namespace plist_cost
