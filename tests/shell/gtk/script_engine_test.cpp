// The pages' scripts run in JavaScriptCore's interpreter: the setting reaches the web process
// that draws the pages, and a choice of the user's own is left as it is.
#include "shell/gtk/script_engine.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/files.h"
#include "harness.h"
#include "lib/app_context.h"
#include "support/asset_table.h"
#include "support/temp_home.h"

namespace {

// The page's script calls the 'spoke' command as soon as it runs, which tells the handler below
// that a web process is drawing the page.
const std::string SCRIPT = std::string(gtktest::PRELUDE) + "invoke('spoke');";

// An unset variable gives nullopt, so the checks can tell an unset variable apart from one that is
// set to an empty value.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The environment of the web processes this process started, each as its raw block.
std::vector<std::string> web_process_environments() {
    std::vector<std::string> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        // Only the numeric entries of /proc are processes; entries such as "self" or "meminfo" are
        // skipped.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        auto stat = files::read_regular("/proc/" + pid + "/stat");
        // The kernel keeps only 15 characters of a command name in stat, so the web process's name
        // shows there cut short.
        if (!stat || stat->find("(WebKitWebProces)") == std::string::npos) continue;
        // The search runs from the right because a command name may itself hold ')'. For "812
        // (WebKitWebProces) S 77 ...", after+4 steps over ") S " and rest begins with "77", the
        // parent's pid.
        const std::size_t after = stat->rfind(')');
        const std::string rest = stat->substr(after + 4);
        // Only web processes whose parent is this test process count, not those of other programs
        // on the machine.
        if (std::stol(rest.substr(0, rest.find(' '))) != getpid()) continue;
        if (auto environment = files::read_regular("/proc/" + pid + "/environ")) found.push_back(*environment);
    }
    closedir(proc);
    return found;
}

TEST(ScriptEngine, TheUsersOwnChoiceStands) {
    unsetenv("JavaScriptCoreUseJIT");
    setenv("JSC_useJIT", "true", 1);
    shell::gtk::interpret_page_scripts();
    EXPECT_EQ(variable("JSC_useJIT"), "true");

    unsetenv("JSC_useJIT");
    setenv("JavaScriptCoreUseJIT", "1", 1);
    shell::gtk::interpret_page_scripts();
    EXPECT_EQ(variable("JSC_useJIT"), std::nullopt);
    unsetenv("JavaScriptCoreUseJIT");
}

TEST(ScriptEngine, TheWebProcessThatDrawsThePagesRunsTheirScriptsInTheInterpreter) {
    unsetenv("JSC_useJIT");
    unsetenv("JavaScriptCoreUseJIT");
    // The variable is set before the shell is built, so the web processes that the shell starts
    // later should find it in their environment, as the loop at the end checks.
    shell::gtk::interpret_page_scripts();
    ASSERT_EQ(variable("JSC_useJIT"), "false");

    support::TempHome home;
    support::AssetTable assets({{"/index.html", std::string(gtktest::PAGE)}, {"/test.js", SCRIPT}});
    std::vector<std::string> environments;
    shell::gtk::Builder builder(gtktest::test_options());
    // The handler replies first so the page's call settles, then reads the environments on 'spoke'
    // while the web process is still alive, before the loop ends.
    builder.commands([&](shell::App& app, std::string_view name, const Json&, const shell::Reply& reply) {
        reply(Json(nullptr));
        if (name != "spoke") return;
        environments = web_process_environments();
        (void)app.exit(0);
    });
    auto shell = builder.build(lib::shell_config(lib::app_context(assets.table())));
    ASSERT_TRUE(shell) << shell.error();
    gtktest::deadline((*shell)->app(), 60);
    ASSERT_EQ((*shell)->run_loop([](shell::App&, shell::RunEvent) {}), 0);

    ASSERT_FALSE(environments.empty());
    for (const auto& environment : environments) {
        // "JSC_useJIT=false" is 16 characters, and the length of 17 keeps its NUL terminator, so a
        // longer value such as "falsey" does not match.
        EXPECT_NE(environment.find(std::string("JSC_useJIT=false\0", 17)), std::string::npos);
    }
}

}  // namespace
