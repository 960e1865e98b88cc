#pragma once
// The front end's macOS font names on a system without those fonts: fontconfig is pointed at
// a configuration beside the program that takes each name for the generic family the page
// falls back to, so WebKit draws the same fonts without failing a look-up for every name at
// every size and weight first.
#include <fontconfig/fontconfig.h>

#include <string>

namespace shell::gtk {

// The configuration's file name, beside the executable.
inline constexpr const char* MAC_FONT_NAMES_FILE = "mac-font-names.conf";

// Whether `config` (null: the current one) holds a font of any of the names.
bool mac_fonts_installed(FcConfig* config);

// Sets FONTCONFIG_FILE to `configuration`, which this process and the web processes it
// starts read once; so it runs before GTK and before any other thread starts. A configuration
// of the user's own (FONTCONFIG_FILE already set), a file that is not there, or any of the
// fonts installed leaves everything as it was.
void use_mac_font_names(const std::string& configuration);

// The same with the file beside the running executable.
void use_mac_font_names();

}  // namespace shell::gtk
