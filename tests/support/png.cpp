/*
 * Builds image bytes and files for tests with GdkPixbuf, libpng and zlib, and decodes PNG bytes
 * back for checks. write_image and png_bytes fill a whole pixbuf and let GdkPixbuf encode it,
 * while write_large_png streams one repeated row through libpng so memory stays at one row.
 * png_declaring assembles chunks by hand through put_chunk so its header can claim any size.
 * icon_file and packed_icon_rgb build icns containers and their packed channels, and png_size and
 * png_pixel both go through decode_png, which refuses bytes without the PNG signature.
 */
#include "support/png.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace support {

std::string write_image(const std::string& path, int width, int height, const char* type) {
    // Three channels without alpha, so the fill value's alpha byte has no effect here.
    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    if (!image) throw std::runtime_error("cannot make an image");
    gdk_pixbuf_fill(image, 0x3366ccff);
    GError* error = nullptr;
    // The type names a GdkPixbuf saver such as "png" or "jpeg"; error is filled only on failure.
    bool saved = gdk_pixbuf_save(image, path.c_str(), type, &error, nullptr);
    g_object_unref(image);
    if (!saved) {
        // A failed save may leave error unset, hence the fallback text.
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("cannot write " + path + ": " + message);
    }
    return path;
}

std::string png_bytes(int width, int height, std::uint32_t colour) {
    // With an alpha channel, so the colour's last byte survives into the PNG.
    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!image) throw std::runtime_error("cannot make an image");
    gdk_pixbuf_fill(image, colour);
    gchar* buffer = nullptr;
    gsize size = 0;
    bool saved = gdk_pixbuf_save_to_buffer(image, &buffer, &size, "png", nullptr, nullptr);
    g_object_unref(image);
    if (!saved) throw std::runtime_error("cannot encode an image");
    // The buffer was allocated by GdkPixbuf, so it is copied out before being released with
    // g_free.
    std::string bytes(buffer, size);
    g_free(buffer);
    return bytes;
}

namespace {

void put_big_endian(std::string& out, std::uint32_t value) {
    // Most significant byte first: 13 is written as 00 00 00 0D.
    for (int shift : {24, 16, 8, 0}) out += static_cast<char>((value >> shift) & 0xFF);
}

void put_chunk(std::string& out, std::string_view type, std::string_view data) {
    // A PNG chunk is its data length, its type, its data, then a CRC-32 over the type and data but
    // not the length.
    put_big_endian(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type) + std::string(data);
    out += body;
    put_big_endian(out, static_cast<std::uint32_t>(
                            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// libpng's error handler must not return; jumping back lands at write_large_png's setjmp with a
// nonzero result.
void leave_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

std::string icon_file(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string body;
    for (const auto& [type, data] : entries) {
        body += type;
        // Each entry's length counts its own 8-byte type and length: 100 bytes of data are
        // declared as 108.
        put_big_endian(body, static_cast<std::uint32_t>(data.size() + 8));
        body += data;
    }
    std::string out = "icns";
    // The file's length likewise counts its own 8 header bytes.
    put_big_endian(out, static_cast<std::uint32_t>(body.size() + 8));
    return out + body;
}

std::string packed_icon_rgb(int side, const std::function<std::uint32_t(int, int)>& pixel) {
    std::string out;
    // Red, then green, then blue, each one a full channel of side times side bytes.
    for (int shift : {16, 8, 0}) {
        std::vector<unsigned char> channel;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) channel.push_back(static_cast<unsigned char>(pixel(x, y) >> shift));
        }
        // A run of three to 130 equal bytes is one byte of 0x80 + length - 3 and the value;
        // up to 128 others are a byte of their count - 1 and the bytes.
        auto run_at = [&](std::size_t at) {
            std::size_t length = 1;
            while (at + length < channel.size() && length < 130 && channel[at + length] == channel[at]) ++length;
            return length;
        };
        for (std::size_t at = 0; at < channel.size();) {
            if (std::size_t run = run_at(at); run >= 3) {
                // A run of 5 is written as 0x82 followed by the value.
                out += static_cast<char>(0x80 + run - 3);
                out += static_cast<char>(channel[at]);
                at += run;
                continue;
            }
            std::size_t length = 0;
            while (at + length < channel.size() && length < 128 && run_at(at + length) < 3) ++length;
            // The count is stored less one, so four literal bytes are written as 0x03.
            out += static_cast<char>(length - 1);
            out.append(reinterpret_cast<const char*>(&channel[at]), length);
            at += length;
        }
    }
    return out;
}

std::string write_large_png(const std::string& path, std::uint32_t width, std::uint32_t height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, leave_on_error, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One row serves every line, so memory stays at width times 3 bytes whatever the height.
    std::vector<png_byte> row(std::size_t{width} * 3);
    for (std::size_t x = 0; x < row.size(); x += 3) {
        row[x] = 0x33;
        row[x + 1] = 0x66;
        row[x + 2] = 0xcc;
    }
    bool written = false;
    // setjmp answers zero at first; a libpng error jumps back with nonzero and skips to cleanup
    // with written still false.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        // Fast compression and no filtering keep writing a huge image quick.
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_write_info(png, info);
        for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // A failed close also counts as a failed write, since buffered bytes may not have reached the
    // file.
    if (std::fclose(file) != 0) written = false;
    if (!written) throw std::runtime_error("cannot write " + path);
    return path;
}

std::string png_declaring(std::uint32_t width, std::uint32_t height) {
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put_big_endian(header, width);
    put_big_endian(header, height);
    // Bit depth 8 and colour type 2, then the compression, filter and interlace methods, all 0.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, not interlaced
    put_chunk(out, "IHDR", header);
    // The first rows of black: a filter byte and three bytes a pixel each.
    std::string rows(std::size_t{4} * (1 + std::size_t{width} * 3), '\0');
    // compressBound is the most compress can produce; size goes in as the buffer's room and comes
    // out as the actual length.
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf size = static_cast<uLongf>(packed.size());
    if (compress(packed.data(), &size, reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size())) != Z_OK) {
        throw std::runtime_error("cannot compress");
    }
    // No IEND chunk follows, so the bytes end partway through the image.
    put_chunk(out, "IDAT", std::string_view(reinterpret_cast<const char*>(packed.data()), size));
    return out;
}

namespace {

// The bytes decoded as a PNG, and only as one; null otherwise (the caller unrefs it).
GdkPixbuf* decode_png(std::string_view bytes) {
    // Checking the signature first means bytes of any other format are refused before the loader
    // sees them.
    if (!bytes.starts_with("\x89PNG\r\n\x1a\n")) return nullptr;
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    if (!loader) {
        g_clear_error(&error);
        return nullptr;
    }
    bool fed = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    // Close still runs after a failed write to finish the loader; its error is not asked for then,
    // because error already holds one.
    bool closed = gdk_pixbuf_loader_close(loader, fed ? &error : nullptr);
    g_clear_error(&error);
    GdkPixbuf* image = fed && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The pixbuf belongs to the loader, so a reference of its own is taken before the loader is
    // released.
    if (image) g_object_ref(image);
    g_object_unref(loader);
    return image;
}

}  // namespace

std::optional<std::pair<int, int>> png_size(std::string_view bytes) {
    GdkPixbuf* image = decode_png(bytes);
    if (!image) return std::nullopt;
    std::pair size(gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image));
    g_object_unref(image);
    return size;
}

std::optional<std::uint32_t> png_pixel(std::string_view bytes, int x, int y) {
    GdkPixbuf* image = decode_png(bytes);
    if (!image) return std::nullopt;
    std::optional<std::uint32_t> pixel;
    // Only 8-bit samples are read, and coordinates outside the image give nullopt instead of a
    // read past it.
    if (x >= 0 && y >= 0 && x < gdk_pixbuf_get_width(image) && y < gdk_pixbuf_get_height(image) &&
        gdk_pixbuf_get_bits_per_sample(image) == 8) {
        const int channels = gdk_pixbuf_get_n_channels(image);
        // Rows may be padded, so the row stride, not width times channels, steps from one row to
        // the next.
        const guchar* at = gdk_pixbuf_read_pixels(image) + static_cast<std::size_t>(y) * gdk_pixbuf_get_rowstride(image) +
                           static_cast<std::size_t>(x) * channels;
        // Without an alpha channel the pixel counts as opaque.
        std::uint32_t alpha = gdk_pixbuf_get_has_alpha(image) ? at[3] : 0xFF;
        pixel = std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | alpha;
    }
    g_object_unref(image);
    return pixel;
}

std::optional<std::string> png_of_data_url(std::string_view url) {
    constexpr std::string_view PREFIX = "data:image/png;base64,";
    if (!url.starts_with(PREFIX)) return std::nullopt;
    url.remove_prefix(PREFIX.size());
    gsize length = 0;
    std::string text(url);
    // Decoding takes a NUL-terminated string, and a view need not end in one, hence the copy.
    guchar* decoded = g_base64_decode(text.c_str(), &length);
    std::string bytes(reinterpret_cast<const char*>(decoded), length);
    g_free(decoded);
    return bytes;
}

}  // namespace support
