/*
 * Runs page scripts without JavaScriptCore's compilers, unless the user already chose otherwise.
 */
#include "shell/gtk/script_engine.h"

#include <cstdlib>

namespace shell::gtk {

void interpret_page_scripts() {
    // Either variable already set is the user's choice and is left alone; the third argument of
    // setenv, 0, also keeps any existing JSC_useJIT.
    if (std::getenv("JSC_useJIT") || std::getenv("JavaScriptCoreUseJIT")) return;
    setenv("JSC_useJIT", "false", 0);
}

}  // namespace shell::gtk
