#pragma once
// How the web processes run the pages' scripts. The pages are forms, lists and small charts
// redrawn every few seconds: JavaScriptCore's interpreter draws them in time, while its
// compilers' code and profiles would hold a fifth of the program's memory all day and slow
// its start. Set in the environment the web processes inherit, so before any of them starts.
namespace shell::gtk {

// Runs the pages' scripts without JavaScriptCore's compilers, unless the user chose otherwise
// (JSC_useJIT or JavaScriptCoreUseJIT already set). Call before GTK and any other thread start.
void interpret_page_scripts();

}  // namespace shell::gtk
