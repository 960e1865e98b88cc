// `sips` on Linux, for the one conversion the program asks of it:
//     sips -s format png --resampleHeightWidthMax SIZE INPUT --out OUTPUT
// A PNG or JPEG input is scaled so that its longest side is SIZE pixels (its proportions
// kept) and written to OUTPUT as a PNG; on success the input and output paths are printed as
// sips prints them. An icon file (.icns) gives one of the images it holds, PNG or the older
// run-length packed RGB with its mask: the smallest whose longest side reaches SIZE, else the
// largest. Any other argument set, and any other kind of image (an icon file with neither,
// such as one of JPEG 2000 or indexed-colour images only), fails with an error on standard
// error and a non-zero status, as sips does with a file it cannot convert.
//
// The input may be anything a home holds, so its cost is bounded before it is decoded: a
// file above 100 MB is refused unread, its dimensions are read from its header and an image
// above the pixel budget is refused, and nothing is ever held whole. Large PNGs are decoded
// a row at a time straight into the scaled image; JPEGs are decoded at a reduced scale by
// libjpeg itself, and a progressive JPEG, which libjpeg holds whole, only when that fits.
// The input is read without changing its access time.
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "fs/quiet.h"

namespace {

// Larger requests are refused: the scaled image is held whole (16 MB at this size).
constexpr unsigned LARGEST_SIDE = 2048;
// A screenshot is far below this; anything above is refused before a byte is read.
constexpr off_t LARGEST_FILE = 100'000'000;
// An 8K screen (7680 x 4320) is 33.2 million pixels and a 6K one (6016 x 3384) 20.4
// million: both render, with room for a larger panel. It bounds the time a decode takes.
constexpr std::uint64_t PIXEL_BUDGET = 50'000'000;
// No real screen is wider or taller; it bounds the one source row a decode holds.
constexpr std::uint32_t LONGEST_SOURCE_SIDE = 32'768;
// Images up to this many pixels are decoded whole (16 MB at four bytes a pixel) and then
// scaled; larger PNGs stream row by row, and a larger interlaced PNG, which cannot, is refused.
constexpr std::uint64_t WHOLE_DECODE_PIXELS = 4'194'304;
// A progressive JPEG is decoded whole before it can be scaled: libjpeg keeps every DCT
// coefficient of it (two bytes each), a 4K one with the usual 4:2:0 sampling in 25 MB.
// One that needs more is refused.
constexpr std::uint64_t PROGRESSIVE_COEFFICIENT_BYTES = 40'000'000;
constexpr std::size_t READ_CHUNK = 64 * 1024;

constexpr std::string_view PNG_MAGIC = "\x89PNG\r\n\x1a\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "Error: %s\n", message.c_str());
    return 1;
}

std::optional<unsigned> side(std::string_view text) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > LARGEST_SIDE) {
        return std::nullopt;
    }
    return value;
}

// The input, opened so that reading it leaves its access time as it was: a regular file of
// at most LARGEST_FILE bytes, or the reason it is refused. O_NONBLOCK keeps a FIFO from
// holding the open.
std::expected<fs::quiet::QuietFile, std::string> open_input(const std::string& path) {
    auto input = fs::quiet::open_for_reading_quietly(AT_FDCWD, path, O_NONBLOCK);
    if (!input || !S_ISREG(input->status().st_mode)) return std::unexpected(std::string("not a valid file"));
    if (input->status().st_size > LARGEST_FILE) return std::unexpected(std::string("the file is too large to render"));
    return std::move(*input);
}

// Sequential reads of the image in the input: the whole file, or the part of an icon file
// that holds the image. Never past `limit` bytes of it.
struct Reader {
    int fd;
    off_t base = 0;  // where the image starts in the file
    std::uint64_t limit = LARGEST_FILE;
    std::uint64_t taken = 0;

    // Up to `size` bytes into `into`; 0 at the end or on an error.
    std::size_t read(void* into, std::size_t size) {
        if (taken >= limit) return 0;
        size = std::min<std::uint64_t>(size, limit - taken);
        for (;;) {
            ssize_t got = ::read(fd, into, size);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return 0;
            taken += static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
    }

    bool read_exactly(void* into, std::size_t size) {
        auto* at = static_cast<unsigned char*>(into);
        while (size > 0) {
            std::size_t got = read(at, size);
            if (got == 0) return false;
            at += got;
            size -= got;
        }
        return true;
    }

    bool skip(std::uint64_t size) {
        if (::lseek(fd, static_cast<off_t>(size), SEEK_CUR) < 0) return false;
        taken += size;
        return true;
    }

    // Back to `at` bytes into the image.
    bool rewind(std::uint64_t at) {
        if (::lseek(fd, base + static_cast<off_t>(at), SEEK_SET) < 0) return false;
        taken = at;
        return true;
    }
};

enum class Kind { png, jpeg };

// What the header says, before anything is decoded.
struct Header {
    Kind kind = Kind::png;
    std::uint32_t width = 0, height = 0;
    // An interlaced PNG or a progressive JPEG: one that cannot be decoded a row at a time.
    bool layered = false;
    // What a progressive JPEG's coefficients take while it is decoded.
    std::uint64_t coefficient_bytes = 0;
};

std::uint32_t big_endian(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | at[i];
    return value;
}

// The IHDR chunk, which the format puts first.
std::optional<Header> png_header(Reader& reader) {
    unsigned char chunk[25];
    if (!reader.read_exactly(chunk, sizeof chunk)) return std::nullopt;
    if (big_endian(chunk, 4) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return std::nullopt;
    return Header{Kind::png, big_endian(chunk + 8, 4), big_endian(chunk + 12, 4), chunk[20] != 0};
}

// 64 coefficients of two bytes for every 8 x 8 block of every component, the blocks of a
// subsampled component fewer in proportion; `sampling` holds three bytes per component.
std::uint64_t coefficient_bytes(const Header& header, const unsigned char* sampling, unsigned components) {
    unsigned most_h = 1, most_v = 1;
    for (unsigned c = 0; c < components; ++c) {
        most_h = std::max(most_h, unsigned{sampling[c * 3 + 1]} >> 4);
        most_v = std::max(most_v, unsigned{sampling[c * 3 + 1]} & 0x0F);
    }
    std::uint64_t bytes = 0;
    for (unsigned c = 0; c < components; ++c) {
        unsigned h = std::max(1u, unsigned{sampling[c * 3 + 1]} >> 4), v = std::max(1u, unsigned{sampling[c * 3 + 1]} & 0x0F);
        std::uint64_t across = (std::uint64_t{header.width} * h + 8 * most_h - 1) / (8 * most_h);
        std::uint64_t down = (std::uint64_t{header.height} * v + 8 * most_v - 1) / (8 * most_v);
        bytes += across * down * 128;
    }
    return bytes;
}

// The frame header (SOFn), found by stepping over the segments before it.
std::optional<Header> jpeg_header(Reader& reader) {
    for (;;) {
        unsigned char byte = 0;
        if (!reader.read_exactly(&byte, 1)) return std::nullopt;
        if (byte != 0xFF) return std::nullopt;
        unsigned char marker = 0xFF;
        while (marker == 0xFF) {
            if (!reader.read_exactly(&marker, 1)) return std::nullopt;
        }
        // Markers without a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        // The image data or its end before any frame header.
        if (marker == 0xDA || marker == 0xD9 || marker == 0xD8) return std::nullopt;
        unsigned char length_bytes[2];
        if (!reader.read_exactly(length_bytes, 2)) return std::nullopt;
        std::uint32_t length = big_endian(length_bytes, 2);
        if (length < 2) return std::nullopt;
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            if (!reader.skip(length - 2)) return std::nullopt;
            continue;
        }
        // Only baseline, extended and progressive Huffman frames are decoded.
        if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2) return std::nullopt;
        unsigned char frame_bytes[6 + 3 * 255];
        if (length < 8 || length > sizeof frame_bytes + 2 || !reader.read_exactly(frame_bytes, length - 2)) {
            return std::nullopt;
        }
        Header header{Kind::jpeg, big_endian(frame_bytes + 3, 2), big_endian(frame_bytes + 1, 2), marker == 0xC2};
        unsigned components = frame_bytes[5];
        if (components == 0 || length - 8 < 3 * components) return std::nullopt;
        if (header.layered) header.coefficient_bytes = coefficient_bytes(header, frame_bytes + 6, components);
        return header;
    }
}

std::optional<Header> read_header(Reader& reader) {
    unsigned char magic[8];
    if (!reader.read_exactly(magic, 3)) return std::nullopt;
    if (magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        if (!reader.rewind(2)) return std::nullopt;
        return jpeg_header(reader);
    }
    if (!reader.read_exactly(magic + 3, 5) || std::string_view(reinterpret_cast<char*>(magic), 8) != PNG_MAGIC) {
        return std::nullopt;
    }
    return png_header(reader);
}

// Exactly `size` bytes at `at` of the file, without moving the reader.
bool read_at(int fd, off_t at, unsigned char* into, std::size_t size) {
    while (size > 0) {
        ssize_t got = ::pread(fd, into, size, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into += got;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// An icon file: "icns" and its length, then entries of a four-letter type and a length (both
// counting their 8-byte heading). PNG entries are told by their content, since other
// encodings share their types; an entry that would reach past the file ends the list.
constexpr std::string_view ICNS_MAGIC = "icns";
constexpr int MOST_ICON_ENTRIES = 256;
constexpr std::uint32_t PNG_HEADING = 8 + 25;  // the magic and the IHDR chunk

// The older encodings: 24-bit RGB at a fixed size, each channel run-length packed in turn,
// with the 8-bit mask in an entry of its own. The largest of them begins with four zero bytes.
struct PackedType {
    std::string_view type, mask;
    std::uint32_t side;
};
constexpr PackedType PACKED_TYPES[] = {
    {"is32", "s8mk", 16}, {"il32", "l8mk", 32}, {"ih32", "h8mk", 48}, {"it32", "t8mk", 128}};
// No packed image of these sizes takes more (unpacked 32-bit pixels at 128, and their heading).
constexpr std::uint32_t LARGEST_PACKED = 128 * 128 * 4 + 4;

struct Candidate {
    off_t at;
    std::uint32_t length;
    std::uint32_t side;  // the longer one
    // Packed RGB only: the mask's entry, when there is one.
    const PackedType* packed = nullptr;
    std::optional<off_t> mask_at;
};

const PackedType* packed_type(std::string_view type) {
    for (const auto& packed : PACKED_TYPES) {
        if (packed.type == type) return &packed;
    }
    return nullptr;
}

const PackedType* mask_type(std::string_view type) {
    for (const auto& packed : PACKED_TYPES) {
        if (packed.mask == type) return &packed;
    }
    return nullptr;
}

// The icon's image that suits `target` best: the smallest that reaches it, else the largest;
// of two the same size, PNG. None when it holds neither kind.
std::optional<Candidate> choose_icon_image(int fd, off_t file_size, unsigned target) {
    unsigned char heading[8];
    if (!read_at(fd, 0, heading, sizeof heading)) return std::nullopt;
    off_t end = std::min<off_t>(file_size, big_endian(heading + 4, 4));
    std::vector<Candidate> pngs, packed;
    std::vector<std::pair<const PackedType*, off_t>> masks;
    off_t at = 8;
    for (int entry = 0; entry < MOST_ICON_ENTRIES && at + 8 <= end; ++entry) {
        if (!read_at(fd, at, heading, sizeof heading)) break;
        std::uint32_t length = big_endian(heading + 4, 4);
        if (length < 8 || at + static_cast<off_t>(length) > end) break;
        const std::string_view type(reinterpret_cast<char*>(heading), 4);
        unsigned char png[PNG_HEADING];
        if (length >= 8 + PNG_HEADING && read_at(fd, at + 8, png, sizeof png) &&
            std::string_view(reinterpret_cast<char*>(png), 8) == PNG_MAGIC) {
            pngs.push_back({at + 8, length - 8, std::max(big_endian(png + 16, 4), big_endian(png + 20, 4)), nullptr, {}});
        } else if (auto* kind = packed_type(type); kind && length - 8 <= LARGEST_PACKED) {
            packed.push_back({at + 8, length - 8, kind->side, kind, {}});
        } else if (auto* of = mask_type(type); of && length - 8 == of->side * of->side) {
            masks.emplace_back(of, at + 8);
        }
        at += length;
    }
    for (auto& image : packed) {
        for (const auto& [of, mask_at] : masks) {
            if (of == image.packed) image.mask_at = mask_at;
        }
    }
    std::optional<Candidate> best;
    for (const auto* kind : {&pngs, &packed}) {
        for (const auto& found : *kind) {
            bool better = !best || (best->side < target ? found.side > best->side
                                                       : found.side >= target && found.side < best->side);
            if (better) best = found;
        }
    }
    return best;
}

// Points the reader at a PNG image inside the icon file.
bool point_at(Reader& reader, const Candidate& png) {
    reader.base = png.at;
    reader.limit = png.length;
    return reader.rewind(0);
}

// One channel after another, `pixels` bytes each: a byte n below 0x80 is followed by n + 1
// bytes as they are, any other by one byte repeated n - 125 times. An entry of exactly four
// bytes a pixel holds them unpacked, the first of each unused.
std::optional<std::vector<unsigned char>> unpack_rgb(std::string_view data, std::size_t pixels) {
    std::vector<unsigned char> rgb(pixels * 3);
    if (data.size() == pixels * 4) {
        for (std::size_t i = 0; i < pixels; ++i) std::memcpy(&rgb[i * 3], data.data() + i * 4 + 1, 3);
        return rgb;
    }
    std::size_t at = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        for (std::size_t filled = 0; filled < pixels;) {
            if (at >= data.size()) return std::nullopt;
            const unsigned n = static_cast<unsigned char>(data[at++]);
            const bool literal = n < 0x80;
            const std::size_t run = literal ? n + 1 : n - 125;
            if (filled + run > pixels || at + (literal ? run : 1) > data.size()) return std::nullopt;
            for (std::size_t k = 0; k < run; ++k) {
                rgb[(filled + k) * 3 + channel] = static_cast<unsigned char>(data[literal ? at + k : at]);
            }
            at += literal ? run : 1;
            filled += run;
        }
    }
    return rgb;
}

// A packed RGB image with its mask (opaque without one), scaled to the target.
GdkPixbuf* decode_packed(int fd, const Candidate& image, unsigned target) {
    const std::size_t side = image.side, pixels = side * side;
    std::string data(image.length, '\0');
    if (!read_at(fd, image.at, reinterpret_cast<unsigned char*>(data.data()), data.size())) return nullptr;
    std::string_view packed = data;
    if (image.packed->type == "it32") {
        if (!packed.starts_with(std::string_view("\0\0\0\0", 4))) return nullptr;
        packed.remove_prefix(4);
    }
    auto rgb = unpack_rgb(packed, pixels);
    if (!rgb) return nullptr;
    std::string mask(image.mask_at ? pixels : 0, '\0');
    if (image.mask_at && !read_at(fd, *image.mask_at, reinterpret_cast<unsigned char*>(mask.data()), pixels)) return nullptr;
    GdkPixbuf* whole = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(side), static_cast<int>(side));
    if (!whole) return nullptr;
    for (std::size_t y = 0; y < side; ++y) {
        guchar* line = gdk_pixbuf_get_pixels(whole) + y * static_cast<std::size_t>(gdk_pixbuf_get_rowstride(whole));
        for (std::size_t x = 0; x < side; ++x) {
            const std::size_t i = y * side + x;
            std::memcpy(line + x * 4, &(*rgb)[i * 3], 3);
            line[x * 4 + 3] = image.mask_at ? static_cast<guchar>(mask[i]) : 0xFF;
        }
    }
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(whole, static_cast<int>(target), static_cast<int>(target), GDK_INTERP_BILINEAR);
    g_object_unref(whole);
    return scaled;
}

bool is_icon_file(int fd) {
    unsigned char magic[4];
    return read_at(fd, 0, magic, sizeof magic) && std::string_view(reinterpret_cast<char*>(magic), 4) == ICNS_MAGIC;
}

// Why the image is not decoded, when it is not.
std::optional<std::string> refusal(const Header& header) {
    if (header.width == 0 || header.height == 0) return "the image has no pixels";
    if (header.width > LONGEST_SOURCE_SIDE || header.height > LONGEST_SOURCE_SIDE ||
        std::uint64_t{header.width} * header.height > PIXEL_BUDGET) {
        return "the image is too large to render (" + std::to_string(header.width) + " x " +
               std::to_string(header.height) + " pixels)";
    }
    bool whole = std::uint64_t{header.width} * header.height <= WHOLE_DECODE_PIXELS;
    if (header.kind == Kind::png && header.layered && !whole) return "the interlaced image is too large to render";
    if (header.coefficient_bytes > PROGRESSIVE_COEFFICIENT_BYTES) return "the progressive image is too large to render";
    return std::nullopt;
}

// The other side, scaled in proportion and never below one pixel.
int scaled(std::uint32_t length, std::uint32_t longest, unsigned target) {
    double value = std::round(static_cast<double>(length) * target / longest);
    return value < 1 ? 1 : static_cast<int>(value);
}

struct Size {
    int width, height;
};

Size target_size(const Header& header, unsigned target) {
    std::uint32_t longest = std::max(header.width, header.height);
    return {header.width >= header.height ? static_cast<int>(target) : scaled(header.width, longest, target),
            header.height >= header.width ? static_cast<int>(target) : scaled(header.height, longest, target)};
}

// Refuses, inside the decoder, a frame other than the one the header announced.
void check_frame(GdkPixbufLoader* loader, int width, int height, gpointer expected) {
    const auto* header = static_cast<const Header*>(expected);
    if (static_cast<std::uint32_t>(width) != header->width || static_cast<std::uint32_t>(height) != header->height) {
        gdk_pixbuf_loader_set_size(loader, 0, 0);  // the decoders stop at a zero size
    }
}

// Small images and JPEGs: GdkPixbuf's own decoder, told the size it must produce (libjpeg
// then decodes at 1/2, 1/4 or 1/8 scale), fed in chunks.
GdkPixbuf* decode_scaled(Reader& reader, const Header& header, Size size) {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(header.kind == Kind::png ? "png" : "jpeg", &error);
    if (!loader) {
        g_clear_error(&error);
        return nullptr;
    }
    gdk_pixbuf_loader_set_size(loader, size.width, size.height);
    g_signal_connect(loader, "size-prepared", G_CALLBACK(check_frame), const_cast<Header*>(&header));
    std::vector<guchar> chunk(READ_CHUNK);
    bool fed = true;
    while (fed) {
        std::size_t got = reader.read(chunk.data(), chunk.size());
        if (got == 0) break;
        fed = gdk_pixbuf_loader_write(loader, chunk.data(), got, &error);
    }
    bool closed = gdk_pixbuf_loader_close(loader, fed ? &error : nullptr);
    g_clear_error(&error);
    GdkPixbuf* image = fed && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (image && (gdk_pixbuf_get_width(image) != size.width || gdk_pixbuf_get_height(image) != size.height)) {
        image = nullptr;
    }
    if (image) g_object_ref(image);
    g_object_unref(loader);
    return image;
}

// Averages source rows of RGBA into a smaller RGBA image as they arrive: every source pixel
// falls in exactly one target pixel, weighted by its alpha so transparent pixels lend no colour.
struct Shrinker {
    std::uint32_t source_width, source_height;
    GdkPixbuf* out;
    std::vector<std::uint32_t> column_of;  // target column of each source column
    std::vector<std::uint64_t> sums;       // per target column: r*a, g*a, b*a, a, pixels
    int row = 0;                           // target row being filled

    Shrinker(std::uint32_t width, std::uint32_t height, GdkPixbuf* target)
        : source_width(width), source_height(height), out(target), column_of(width),
          sums(static_cast<std::size_t>(gdk_pixbuf_get_width(target)) * 5) {
        auto target_width = static_cast<std::uint64_t>(gdk_pixbuf_get_width(target));
        for (std::uint32_t x = 0; x < width; ++x) column_of[x] = static_cast<std::uint32_t>(x * target_width / width);
    }

    int target_row_of(std::uint32_t y) const {
        return static_cast<int>(std::uint64_t{y} * gdk_pixbuf_get_height(out) / source_height);
    }

    void flush() {
        guchar* line = gdk_pixbuf_get_pixels(out) + static_cast<std::size_t>(row) * gdk_pixbuf_get_rowstride(out);
        for (std::size_t x = 0; x < sums.size() / 5; ++x) {
            std::uint64_t* s = &sums[x * 5];
            std::uint64_t alpha = s[3];
            for (int c = 0; c < 3; ++c) line[x * 4 + c] = alpha ? static_cast<guchar>(s[c] / alpha) : 0;
            line[x * 4 + 3] = s[4] ? static_cast<guchar>(alpha / s[4]) : 0;
        }
        std::fill(sums.begin(), sums.end(), 0);
    }

    void add(std::uint32_t y, const png_byte* pixels) {
        int target = target_row_of(y);
        if (target != row) {
            flush();
            row = target;
        }
        for (std::uint32_t x = 0; x < source_width; ++x) {
            const png_byte* p = pixels + std::size_t{x} * 4;
            std::uint64_t* s = &sums[std::size_t{column_of[x]} * 5];
            s[0] += std::uint64_t{p[0]} * p[3];
            s[1] += std::uint64_t{p[1]} * p[3];
            s[2] += std::uint64_t{p[2]} * p[3];
            s[3] += p[3];
            s[4] += 1;
        }
        if (y + 1 == source_height) flush();
    }
};

void png_read_from(png_structp png, png_bytep into, png_size_t size) {
    if (!static_cast<Reader*>(png_get_io_ptr(png))->read_exactly(into, size)) png_error(png, "the file ends early");
}

void png_quiet(png_structp, png_const_charp) {}

void png_leave(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng leaves by longjmp on any error in the data, so nothing between the setjmp and the
// last libpng call may need destroying: the row and the shrinker belong to the caller.
bool stream_rows(png_structp png, png_infop info, const Header& header, png_bytep row, Shrinker& shrinker) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    if (png_get_image_width(png, info) != header.width || png_get_image_height(png, info) != header.height ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        return false;
    }
    // Every colour type and depth becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{header.width} * 4) return false;
    for (std::uint32_t y = 0; y < header.height; ++y) {
        png_read_row(png, row, nullptr);
        shrinker.add(y, row);
    }
    return true;
}

// Large PNGs: decoded a row at a time into the scaled image, never held whole.
GdkPixbuf* stream_png(Reader& reader, const Header& header, Size size) {
    if (!reader.rewind(0)) return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_leave, png_quiet);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    GdkPixbuf* out = info ? gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size.width, size.height) : nullptr;
    bool done = false;
    if (out) {
        png_set_read_fn(png, &reader, png_read_from);
        png_set_user_limits(png, LONGEST_SOURCE_SIDE, LONGEST_SOURCE_SIDE);
        // Text and colour-profile chunks are skipped rather than held when they are large.
        png_set_chunk_malloc_max(png, 1 << 20);
        std::vector<png_byte> row(std::size_t{header.width} * 4);
        Shrinker shrinker(header.width, header.height, out);
        done = stream_rows(png, info, header, row.data(), shrinker);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!done && out) g_clear_object(&out);
    return out;
}

GdkPixbuf* decode(Reader& reader, const Header& header, unsigned target) {
    Size size = target_size(header, target);
    if (header.kind == Kind::png && std::uint64_t{header.width} * header.height > WHOLE_DECODE_PIXELS) {
        return stream_png(reader, header, size);
    }
    if (!reader.rewind(0)) return nullptr;
    return decode_scaled(reader, header, size);
}

bool write_png(GdkPixbuf* image, const std::string& path) {
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!gdk_pixbuf_save_to_buffer(image, &buffer, &size, "png", &error, nullptr)) {
        g_clear_error(&error);
        return false;
    }
    files::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    bool written = fd.valid() && files::write_all(fd.get(), std::string_view(buffer, size));
    if (!fd.close()) written = false;
    g_free(buffer);
    return written;
}

// sips's words for an input it does not know as an image.
int not_valid(const std::string& path) {
    std::fprintf(stderr, "Warning: %s not a valid file - skipping\n", path.c_str());
    return fail("no file was specified");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9 || std::string_view(argv[1]) != "-s" || std::string_view(argv[2]) != "format" ||
        std::string_view(argv[4]) != "--resampleHeightWidthMax" || std::string_view(argv[7]) != "--out") {
        return fail("this sips converts only with -s format png --resampleHeightWidthMax SIZE FILE --out FILE");
    }
    if (std::string_view(argv[3]) != "png") return fail(std::string("unsupported format ") + argv[3]);
    auto target = side(argv[5]);
    if (!target) return fail(std::string("invalid size ") + argv[5]);
    const std::string input_path = argv[6];
    const std::string output = argv[8];

    GdkPixbuf* image = nullptr;
    {
        auto input = open_input(input_path);
        if (!input) {
            std::fprintf(stderr, "Warning: %s %s - skipping\n", input_path.c_str(), input.error().c_str());
            return fail("no file was specified");
        }
        Reader reader{input->get()};
        std::optional<Candidate> icon;
        if (is_icon_file(reader.fd)) {
            icon = choose_icon_image(reader.fd, input->status().st_size, *target);
            if (!icon) return not_valid(input_path);
        }
        if (icon && icon->packed) {
            image = decode_packed(reader.fd, *icon, *target);
        } else {
            auto header = !icon || point_at(reader, *icon) ? read_header(reader) : std::nullopt;
            if (!header) return not_valid(input_path);
            if (auto refused = refusal(*header)) return fail("Unable to render source image " + input_path + ": " + *refused);
            image = decode(reader, *header, *target);
        }
    }
    if (!image) return fail("Unable to render source image " + input_path);
    bool written = write_png(image, output);
    g_object_unref(image);
    if (!written) return fail("Cannot write " + output + ": " + std::strerror(errno));

    std::printf("%s\n  %s\n", input_path.c_str(), output.c_str());
    return 0;
}
