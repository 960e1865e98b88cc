#pragma once
// The registry's "osascript" pointed at the fixture that stands in for Finder and for the
// administrator prompt (tests/support/programs/fixture_osascript.cpp describes the modes).
//
//     support::TempHome home;
//     support::FixtureOsascript osascript("cancel");
//     ... code under test ...
//     EXPECT_EQ(osascript.calls().size(), 1u);
#include <string>
#include <string_view>

#include "support/fixture_tool.h"

namespace support {

class FixtureOsascript {
public:
    explicit FixtureOsascript(std::string_view mode);

    void set_mode(std::string_view mode);
    // After an approved command, report this standard error and status anyway.
    void report_failure(std::string_view err, int status = 1);
    // The run numbered `run` (from 1) of an approved Trash removal has its prompt refused, as
    // polkit may refuse any of them: the runs before it have run.
    void refuse_run(int run);
    // Remove this entry (with all it holds) while the prompt is up, whatever the mode.
    void vanish_during_prompt(std::string_view path);
    // Rename `from` to `to` while the prompt is up, after the renames asked for before, whatever
    // the mode (`to` may be an empty folder, which it replaces).
    void rename_during_prompt(std::string_view from, std::string_view to);
    // Bind-mount `source` at `target` while the prompt is up, whatever the mode (only where
    // the fixture may mount: as root, in a test's own mount namespace).
    void mount_during_prompt(std::string_view source, std::string_view target);

    // While the runs go on, a racer process exchanges `a` and `b` in a loop (renameat2 with
    // RENAME_EXCHANGE), or makes a folder at `path` whenever nothing is there, beside the
    // actions asked for before.
    void exchange_during_run(std::string_view a, std::string_view b);
    void occupy_during_run(std::string_view path);
    // The fixture holds right before the runs ("before") or after them ("after") until
    // `release`; `wait_until_held` returns once it holds.
    void hold(std::string_view when);
    void wait_until_held() const;
    void release() const;

    FixtureTool::Calls calls() const { return tool_.calls(); }
    const std::string& folder() const { return tool_.folder(); }

private:
    FixtureTool tool_;
    std::string renames_;
    std::string race_;
};

}  // namespace support
