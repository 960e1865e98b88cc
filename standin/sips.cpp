// `sips` on Linux, for the one conversion the program asks of it:
//     sips -s format png --resampleHeightWidthMax SIZE INPUT --out OUTPUT
// A PNG or JPEG input is scaled with GdkPixbuf so that its longest side is SIZE pixels (its
// proportions kept) and written to OUTPUT as a PNG; on success the input and output paths
// are printed as sips prints them. Any other argument set, and any other kind of image,
// fails with an error on standard error and a non-zero status, as sips does with a file it
// cannot convert. Only the PNG and JPEG decoders ever see the input.
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/files.h"

namespace {

// Larger requests are refused rather than filling the memory.
constexpr unsigned LARGEST_SIDE = 16384;

constexpr std::string_view PNG_MAGIC = "\x89PNG\r\n\x1a\n";
constexpr std::string_view JPEG_MAGIC = "\xFF\xD8\xFF";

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

const char* decoder_for(std::string_view bytes) {
    if (bytes.starts_with(PNG_MAGIC)) return "png";
    if (bytes.starts_with(JPEG_MAGIC)) return "jpeg";
    return nullptr;
}

GdkPixbuf* decode(std::string_view bytes, const char* type) {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, &error);
    if (!loader) {
        g_clear_error(&error);
        return nullptr;
    }
    bool fed = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    bool closed = gdk_pixbuf_loader_close(loader, fed ? &error : nullptr);
    g_clear_error(&error);
    GdkPixbuf* image = fed && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (image) g_object_ref(image);
    g_object_unref(loader);
    return image;
}

// The other side, scaled in proportion and never below one pixel.
int scaled(int length, int longest, unsigned target) {
    double value = std::round(static_cast<double>(length) * target / longest);
    return value < 1 ? 1 : static_cast<int>(value);
}

bool write_png(GdkPixbuf* image, const std::string& path) {
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!gdk_pixbuf_save_to_buffer(image, &buffer, &size, "png", &error, nullptr)) {
        g_clear_error(&error);
        return false;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool written = fd >= 0 && files::write_all(fd, std::string_view(buffer, size));
    if (fd >= 0 && ::close(fd) != 0) written = false;
    g_free(buffer);
    return written;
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
    const std::string input = argv[6];
    const std::string output = argv[8];

    auto bytes = files::read_regular(input);
    const char* type = bytes ? decoder_for(*bytes) : nullptr;
    if (!type) {
        std::fprintf(stderr, "Warning: %s not a valid file - skipping\n", input.c_str());
        return fail("no file was specified");
    }
    GdkPixbuf* image = decode(*bytes, type);
    if (!image) return fail("Unable to render source image " + input);

    int width = gdk_pixbuf_get_width(image);
    int height = gdk_pixbuf_get_height(image);
    int longest = width > height ? width : height;
    int new_width = width >= height ? static_cast<int>(*target) : scaled(width, longest, *target);
    int new_height = height >= width ? static_cast<int>(*target) : scaled(height, longest, *target);
    GdkPixbuf* resized = gdk_pixbuf_scale_simple(image, new_width, new_height, GDK_INTERP_BILINEAR);
    g_object_unref(image);
    if (!resized) return fail("Unable to render destination image");
    bool written = write_png(resized, output);
    g_object_unref(resized);
    if (!written) return fail("Cannot write " + output + ": " + std::strerror(errno));

    std::printf("%s\n  %s\n", input.c_str(), output.c_str());
    return 0;
}
