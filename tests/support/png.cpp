#include "support/png.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <stdexcept>

namespace support {

std::string write_image(const std::string& path, int width, int height, const char* type) {
    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    if (!image) throw std::runtime_error("cannot make an image");
    gdk_pixbuf_fill(image, 0x3366ccff);
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(image, path.c_str(), type, &error, nullptr);
    g_object_unref(image);
    if (!saved) {
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("cannot write " + path + ": " + message);
    }
    return path;
}

std::optional<std::pair<int, int>> png_size(std::string_view bytes) {
    if (!bytes.starts_with("\x89PNG\r\n\x1a\n")) return std::nullopt;
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    if (!loader) {
        g_clear_error(&error);
        return std::nullopt;
    }
    bool fed = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    bool closed = gdk_pixbuf_loader_close(loader, fed ? &error : nullptr);
    g_clear_error(&error);
    std::optional<std::pair<int, int>> size;
    if (GdkPixbuf* image = fed && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr) {
        size = std::pair(gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image));
    }
    g_object_unref(loader);
    return size;
}

std::optional<std::string> png_of_data_url(std::string_view url) {
    constexpr std::string_view PREFIX = "data:image/png;base64,";
    if (!url.starts_with(PREFIX)) return std::nullopt;
    url.remove_prefix(PREFIX.size());
    gsize length = 0;
    std::string text(url);
    guchar* decoded = g_base64_decode(text.c_str(), &length);
    std::string bytes(reinterpret_cast<const char*>(decoded), length);
    g_free(decoded);
    return bytes;
}

}  // namespace support
