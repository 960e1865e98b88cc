/*
 * Points fontconfig at the bundled name-mapping configuration only when three things hold: the
 * user has set no configuration of their own, the file beside the executable is readable, and no
 * font of the listed macOS names is installed. The installed fonts are probed through the current
 * configuration, which FcInit loads first.
 */
#include "shell/gtk/fonts.h"

#include <glib.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace shell::gtk {
namespace {

// The names mac-font-names.conf takes for generic families.
constexpr std::array<const char*, 8> MAC_FONT_NAMES = {
    "-apple-system", "BlinkMacSystemFont", "SF Pro Text", "SF Pro Display", "Helvetica Neue",
    "SF Mono",       "ui-monospace",       "Menlo",
};

// Lists the fonts whose family matches the name, asking only for the family field, and frees the
// pattern, the object set and the result before answering.
bool has_family(FcConfig* config, const char* name) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcObjectSet* family = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, family);
    bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(family);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

bool mac_fonts_installed(FcConfig* config) {
    for (const char* name : MAC_FONT_NAMES) {
        if (has_family(config, name)) return true;
    }
    return false;
}

void use_mac_font_names(const std::string& configuration) {
    if (std::getenv("FONTCONFIG_FILE") || access(configuration.c_str(), R_OK) != 0) return;
    // An installed one is drawn as before: these names would then stand for something else.
    if (!FcInit() || mac_fonts_installed(nullptr)) return;
    // The final 0 keeps any existing value, although the earlier check has already returned when
    // one was set.
    setenv("FONTCONFIG_FILE", configuration.c_str(), 0);
}

void use_mac_font_names() {
    gchar* program = g_file_read_link("/proc/self/exe", nullptr);
    if (!program) return;
    gchar* folder = g_path_get_dirname(program);
    use_mac_font_names(std::string(folder) + "/" + MAC_FONT_NAMES_FILE);
    g_free(folder);
    g_free(program);
}

}  // namespace shell::gtk
