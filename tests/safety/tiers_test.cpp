/*
 * Tests safety::tiers::Tiers, which sorts a path into the green, amber or red tier. It also
 * answers whether a path is system-locked, lies in a Trash, holds something protected, is rebuilt
 * by an app, how it is described, and what holds for every entry inside a folder. Most tests build
 * a Tiers through bob(), for the home /Users/bob with two whitelist entries. The constructor takes
 * the home, the whitelist and the switched-off protection keys; one test also passes Trash views.
 * Case-insensitive matching is switched through platform::testing::set_names_ignore_case before a
 * Tiers is built. The last tests cover builtin_protected and set_protection, which read and write
 * the settings file inside a TempHome.
 */
#include "safety/tiers.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>


#include "core/build_config.h"
#include "core/fail.h"
#include "platform/name_case.h"
#include "platform/system_folders.h"
#include "settings.h"
#include "support/temp_home.h"

namespace {

using namespace std::string_literals;
using safety::tiers::Tier;
using safety::tiers::Tiers;

// Single-letter aliases keep the expectation tables in narrow columns.
constexpr Tier G = Tier::green, A = Tier::amber, R = Tier::red;
const std::string H = "/Users/bob";

// The whitelist entry carries a trailing "/" on purpose.
Tiers bob() { return Tiers(H, {H + "/Library/Caches/Keep/", "/Volumes/Work"}, {}); }

// One expected answer per path for each query: its tier, is_system_locked, is_in_trash and
// holds_protected.
struct Row {
    std::string path;
    Tier tier;
    bool locked, in_trash, holds;
};

TEST(Tiers, Table) {
    const Row rows[] = {
        // path                                                   tier locked trash holds
        {"/", A, false, false, true},
        {H, A, false, false, true},
        {H + "/", A, false, false, true},
        {"/Users", A, false, false, true},
        {H + "/Library", A, false, false, true},
        {H + "/Library/Caches", A, false, false, true},  // holds the whitelisted Keep
        {H + "/Library/Caches/com.example.app", G, false, false, false},
        {H + "//Library///Caches//com.example.app/", G, false, false, false},
        {H + "/Library/Caches/./com.example.app", G, false, false, false},
        {H + "/Library/Caches/Keep", R, true, false, true},
        {H + "/Library/Caches/Keep/blob", R, true, false, false},
        {H + "/Library/Caches/Keeper", G, false, false, false},
        {H + "/.npm/_cacache", G, false, false, false},
        {H + "/.npm/_cacache/index-v5", G, false, false, false},
        {H + "/anaconda3/pkgs", G, false, false, false},
        {H + "/anaconda3/pkgs/numpy-1.0", A, false, false, false},
        {H + "/.cache", A, false, false, false},
        {H + "/.cache/pip", G, false, false, false},
        {H + "/.cache/huggingface", A, false, false, false},
        {H + "/.cache/huggingface/hub/model.bin", A, false, false, false},
        {H + "/.ollama/models", A, false, false, false},
        {H + "/.cache/torch", A, false, false, false},
        {H + "/.cache/torch/hub/checkpoints/w.pth", A, false, false, false},
        {H + "/.cache/torch/kernels", G, false, false, false},
        {H + "/.cache/lm-studio", A, false, false, false},
        {H + "/.cache/lm-studio/models/m.gguf", A, false, false, false},
        {H + "/.cache/lm-studio/logs", G, false, false, false},
        {H + "/.cache/whisper", A, false, false, false},
        {H + "/.cache/whisperx", G, false, false, false},
        {H + "/Library/Application Support/nomic.ai/GPT4All", A, false, false, false},
        {H + "/Library/Application Support/nomic.ai/GPT4All/Cache", A, false, false, false},
        {H + "/Library/Application Support/nomic.ai/GPT4All/models/m.gguf", A, false, false, false},
        {H + "/Library/Application Support/nomic.ai", A, false, false, false},
        {H + "/Library/Application Support/nomic.ai/Cache", G, false, false, false},
        {H + "/Library/Application Support/" + build::APP_ID, R, false, false, true},
        {H + "/Library/Application Support/" + build::APP_ID + "/settings.json", R, false, false, false},
        {H + "/Library/Application Support/" + build::APP_ID + "/Cache", R, false, false, false},
        {H + "/Library/Application Support", A, false, false, true},  // holds the program's own data
        {H + "/Downloads/setup.dmg", G, false, false, false},
        {H + "/Downloads/tool.pkg", G, false, false, false},
        {H + "/Downloads/setup.DMG", A, false, false, false},
        {H + "/Downloads/old/setup.dmg", A, false, false, false},
        {H + "/Downloads/.pkg", A, false, false, false},
        {"/Applications/Install macOS Sonoma.app", G, false, false, false},
        {H + "/Applications/Install macOS Sonoma.app", A, false, false, false},
        {H + "/Library/Containers/com.example.app/Data/Library/Caches/x", G, false, false, false},
        {H + "/Library/Containers/com.example.app/Data/Documents/x", A, false, false, false},
        {H + "/Library/Application Support/SomeApp/Code Cache/js", G, false, false, false},
        {H + "/Library/Application Support/SomeApp/cache", A, false, false, false},
        {H + "/Documents", R, false, false, true},
        {H + "/Documents/report.pdf", R, false, false, false},
        {H + "/Library/Mail", R, false, false, true},
        {H + "/.Trash", A, false, false, false},
        {H + "/.Trash/old.zip", G, false, true, false},
        {H + "/.Trash/../Documents", R, true, false, true},
        {"/System", R, true, false, true},
        {"/System/.", R, true, false, true},
        {"/System/Library/x", R, true, false, false},
        {"/Library/Caches/x", R, true, false, false},
        {"/usr/local/bin/tool", R, true, false, false},
        {"/LibraryX", A, false, false, false},
        {"/private", A, false, false, true},
        {"/Volumes/Work/x", R, true, false, false},
        {"/Volumes/WorkX", A, false, false, false},
        {"/Users/bobby/Documents/x", A, false, false, false},
        {H + "/Library/Caches/x\0y"s, R, true, false, true},
        {H + "/.Trash/a\0b"s, R, true, false, true},
        {"Library/Caches/x", R, true, false, true},
        {"./Users/bob/.Trash/x", R, true, false, true},
        {"", R, true, false, true},
        {"docker://build-cache", G, false, false, false},
        {"docker://dangling-images", G, false, false, false},
        {"snapshot://com.apple.TimeMachine.2024-01-01-000000.local", A, false, false, false},
        {"appcache://Slack", A, false, false, false},
    };
    Tiers tiers = bob();
    // Every row checks all four queries; SCOPED_TRACE puts the path in any failure message.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(tiers.classify(row.path), row.tier);
        EXPECT_EQ(tiers.is_system_locked(row.path), row.locked);
        EXPECT_EQ(tiers.is_in_trash(row.path), row.in_trash);
        EXPECT_EQ(tiers.holds_protected(row.path), row.holds);
    }
}

// Green splits in two: what an app recreates may be deleted outright, the user's own green
// files (installers, Install macOS apps) and Trash contents are not something anything rebuilds.
TEST(Tiers, OnlyWhatAppsRecreateRebuilds) {
    // A path is true only where an app recreates it. Installers, Install macOS apps and Trash
    // contents are green yet false, and anything protected, amber, climbing or relative is false.
    const std::pair<std::string, bool> rows[] = {
        {H + "/Library/Caches/com.example.app", true},
        {H + "/Library/Logs/DiagnosticReports/x.ips", true},
        {H + "/Library/Saved Application State/com.example.savedState", true},
        {H + "/Library/iTunes/iPhone Software Updates/iPhone.ipsw", true},
        {H + "/Library/Developer/Xcode/DerivedData/App-abc", true},
        {H + "/.npm/_cacache", true},
        {H + "/anaconda3/pkgs", true},
        {H + "/.cache/pip", true},
        {H + "/Library/Containers/com.example.app/Data/Library/Caches/x", true},
        {H + "/Library/Application Support/SomeApp/Code Cache/js", true},
        {"docker://build-cache", true},
        {"docker://dangling-images", true},
        {H + "/Downloads/setup.dmg", false},
        {H + "/Downloads/tool.pkg", false},
        {"/Applications/Install macOS Sonoma.app", false},
        {H + "/.Trash/old.zip", false},
        {H + "/Downloads/old.zip", false},
        {H + "/Documents/report.pdf", false},
        {H + "/Library/Caches", false},
        {H + "/Library/Caches/Keep/blob", false},
        {H + "/.cache/huggingface/hub", false},
        {H + "/anaconda3/pkgs/numpy-1.0", false},
        {H + "/.Trash/../Library/Caches/x", false},
        {"Library/Caches/x", false},
        {"", false},
    };
    Tiers tiers = bob();
    for (const auto& [path, rebuilds] : rows) {
        EXPECT_EQ(tiers.rebuilds(path), rebuilds) << path;
        // Anything that rebuilds must also be green; the converse is not required.
        if (rebuilds) {
            EXPECT_EQ(tiers.classify(path), G) << path;
        }
    }
}

// Where the Trash shows elsewhere it is the Trash there: whole at ~/Library/Caches, and a
// folder of it at ~/Library/Saved Application State/old; the folders above them hold it.
TEST(Tiers, TheTrashShownElsewhereIsTheTrashThere) {
    // Besides the tier, each case records is_in_trash, is_trash_folder, holds_trash and rebuilds.
    struct Case {
        std::string path;
        Tier tier;
        bool in_trash, trash_folder, holds_trash, rebuilds;
    };
    const std::string caches = H + "/Library/Caches", state = H + "/Library/Saved Application State";
    const Case cases[] = {
        // path                                  tier trash folder holds rebuilds
        {caches, A, false, true, false, false},
        {caches + "/old.zip", G, true, false, false, false},
        {caches + "/Project/notes.txt", G, true, false, false, false},
        {caches + "/../Caches/old.zip", R, false, false, false, false},
        {state, A, false, false, true, false},
        {state + "/old", G, true, false, false, false},
        {state + "/old/x", G, true, false, false, false},
        {state + "/com.example.savedState", G, false, false, false, true},
        {H + "/Library", A, false, false, true, false},
        {H, A, false, false, true, false},
        {H + "/.Trash", A, false, true, false, false},
        {H + "/.Trash/x", G, true, false, false, false},
        {H + "/Library/Logs/x", G, false, false, false, true},
        // A view that lies in a protected place stays protected.
        {H + "/Documents/Trash view/x", R, true, false, false, false},
    };
    // The fifth argument lists the Trash views. Caches and the Documents view carry true, while
    // state/old carries false; this matches the comment above, where Caches shows the whole Trash
    // and state/old one folder of it.
    const Tiers tiers(H, {}, {}, {},
                      {{caches, true}, {state + "/old", false}, {H + "/Documents/Trash view", true}});
    for (const auto& c : cases) {
        EXPECT_EQ(tiers.classify(c.path), c.tier) << c.path;
        EXPECT_EQ(tiers.is_in_trash(c.path), c.in_trash) << c.path;
        EXPECT_EQ(tiers.is_trash_folder(c.path), c.trash_folder) << c.path;
        EXPECT_EQ(tiers.holds_trash(c.path), c.holds_trash) << c.path;
        EXPECT_EQ(tiers.rebuilds(c.path), c.rebuilds) << c.path;
    }
    // Nothing shown elsewhere: the home folder's .Trash alone.
    EXPECT_FALSE(bob().is_in_trash(caches + "/old.zip"));
    EXPECT_TRUE(bob().rebuilds(caches + "/old.zip"));
}

// Where the volume ignores case, a folder spelled otherwise is the same folder; the names a
// rule looks for inside a folder stay exactly as written.
// The running system's own folders are locked as macOS's are, and nothing where users keep
// or make their files; a system folder that holds the home (root's, on Linux) is left to
// the home's own rules.
TEST(Tiers, TheRunningSystemsOwnFoldersAreLocked) {
    // Skipped where own_system_folders is empty; the message says that is the macOS case.
    if (platform::own_system_folders().empty()) GTEST_SKIP() << "macOS's system roots are the rules' own list";
    const Tiers tiers("/home/bob", {}, {});
    for (auto folder : platform::own_system_folders()) {
        // Both the folder itself and a path two levels inside it must be locked and red.
        for (const std::string& path : {std::string(folder), std::string(folder) + "/inside/deeper"}) {
            EXPECT_TRUE(tiers.is_system_locked(path)) << path;
            EXPECT_EQ(tiers.classify(path), R) << path;
        }
        EXPECT_TRUE(tiers.holds_protected(folder)) << folder;
    }
    // Standard Linux system paths, including top-level files like /vmlinuz, must be locked.
    for (const char* path :
         {"/boot/vmlinuz", "/dev/sda", "/proc/1/root", "/sys/kernel", "/run/user/1000", "/lib/libc.so.6",
          "/lib64/ld-linux-x86-64.so.2", "/root/.bashrc", "/srv/www", "/var/log/syslog", "/etc/passwd",
          "/usr/local/bin/tool", "/bin/sh", "/sbin/init", "/vmlinuz", "/initrd.img", "/lost+found"}) {
        EXPECT_TRUE(tiers.is_system_locked(path)) << path;
    }
    // Homes, scratch and mount places stay unlocked. So do names that merely share a prefix with a
    // system folder, such as /rooted and /devices, since matching is by whole component.
    for (const char* path : {"/home/bob/Downloads/setup.dmg", "/home/other/file", "/tmp/scratch", "/mnt/usb/file",
                             "/media/bob/disk/file", "/opt/app", "/library", "/variable", "/rooted", "/devices"}) {
        EXPECT_FALSE(tiers.is_system_locked(path)) << path;
    }
    // Under /home/bob the home's own rules still apply: its Library caches are green.
    EXPECT_EQ(tiers.classify("/home/bob/Library/Caches/app"), G);

    // With /root as the home, the home's rules replace the system lock inside it, so caches turn
    // green and Documents red. Other system folders such as /var/log stay locked.
    const Tiers root("/root", {}, {});
    EXPECT_FALSE(root.is_system_locked("/root/Library/Caches/app"));
    EXPECT_EQ(root.classify("/root/Library/Caches/app"), G);
    EXPECT_TRUE(root.holds_protected("/root"));
    EXPECT_EQ(root.classify("/root/Documents/letter"), R);
    EXPECT_TRUE(root.is_system_locked("/var/log"));
}

TEST(Tiers, CaseInsensitiveVolumes) {
    // Each case gives the tier expected with case ignored and with exact matching, and the lock
    // and holds answers expected with case ignored.
    struct Case {
        std::string path;
        Tier ignoring, exact;
        bool locked_ignoring, holds_ignoring;
    };
    const Case cases[] = {
        // path                                                       ignore  exact  locked holds
        {H + "/documents/report.pdf", R, A, false, false},
        {H + "/DOCUMENTS", R, A, false, true},
        {"/users/BOB/Pictures", R, A, false, true},
        {"/users/bob", A, A, false, true},
        {"/system/Library/x", R, A, true, false},
        {"/LIBRARY/caches/x", R, A, true, false},
        {H + "/library/caches/keep/blob", R, A, true, false},
        {H + "/library/caches/com.example.app", G, A, false, false},
        {H + "/.trash/old.zip", G, A, false, false},
        {H + "/library/application support/NOMIC.AI/gpt4all/Cache", A, A, false, false},
        {H + "/.CACHE/HuggingFace/hub", A, A, false, false},
        {H + "/.Cache/pip", G, A, false, false},
        {H + "/Library/Application Support/" + std::string(build::APP_ID) + "X", A, A, false, false},
        {H + "/library/APPLICATION SUPPORT/" + std::string(build::APP_ID), R, A, false, true},
        {H + "/Library/Application Support/App/cache", A, A, false, false},
        {H + "/Library/Containers/a/Data/Library/caches/x", A, A, false, false},
        {H + "/Downloads/setup.DMG", A, A, false, false},
    };
    // Each pass switches matching first and then builds a fresh Tiers. The last pass sets false,
    // so the switch is left off for later tests.
    for (bool ignore : {true, false}) {
        platform::testing::set_names_ignore_case(ignore);
        Tiers tiers = bob();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path + (ignore ? " ignoring case" : " exact"));
            // Ignoring case, misspelled places reach their rules: "keep" matches the whitelisted
            // Keep, so it is red and locked. Names a rule looks for inside a folder, like "cache",
            // "caches" or ".DMG", still need the exact spelling.
            EXPECT_EQ(tiers.classify(c.path), ignore ? c.ignoring : c.exact);
            // Lock and holds answers are checked only in the ignoring pass.
            if (!ignore) continue;
            EXPECT_EQ(tiers.is_system_locked(c.path), c.locked_ignoring);
            EXPECT_EQ(tiers.holds_protected(c.path), c.holds_ignoring);
        }
        // ".TRASH" counts as the Trash only while case is ignored.
        EXPECT_EQ(tiers.is_in_trash(H + "/.TRASH/x"), ignore);
    }
}

TEST(Tiers, TheProgramsOwnDataCannotBeSwitchedOffOrWhitelistedAway) {
    const std::string data = H + "/Library/Application Support/" + build::APP_ID;
    std::vector<std::string> every_key;
    // Every built-in key, plus the program's own relative path, is switched off; the program's
    // data still stays red and still holds protected.
    for (const auto& protection : safety::tiers::BUILTIN_PROTECTIONS) every_key.emplace_back(protection.key);
    every_key.push_back(std::string("Library/Application Support/") + build::APP_ID);
    Tiers tiers(H, {}, every_key);
    EXPECT_EQ(tiers.classify(data + "/activity.log.jsonl"), R);
    EXPECT_TRUE(tiers.holds_protected(data));
    EXPECT_TRUE(tiers.holds_protected(H + "/Library"));
    // is_own_data covers the data folder's contents and Application Support above it. It excludes
    // a sibling whose name merely starts the same and a cache folder of the same name.
    EXPECT_TRUE(tiers.is_own_data(data + "/settings.json"));
    EXPECT_TRUE(tiers.is_own_data(H + "/Library/Application Support"));
    EXPECT_FALSE(tiers.is_own_data(data + "2"));
    EXPECT_FALSE(tiers.is_own_data(H + "/Library/Caches/" + build::APP_ID));
    // The data is red without being system-locked.
    EXPECT_FALSE(tiers.is_system_locked(data + "/settings.json"));
}

TEST(Tiers, NormalizeSendsEveryClimbToTheSystem) {
    // Any ".." component sends the whole path to "/System", which is locked. "..x" is an ordinary
    // name, and a pseudo path must begin with its scheme.
    EXPECT_EQ(safety::tiers::normalize("/Users/bob/../alice"), "/System");
    EXPECT_EQ(safety::tiers::normalize("/Users/bob/..x"), "/Users/bob/..x");
    EXPECT_TRUE(safety::tiers::is_pseudo_path("appcache://x"));
    EXPECT_FALSE(safety::tiers::is_pseudo_path("/docker://x"));
}

TEST(Tiers, AnEmptyWhitelistEntryLocksEverything) {
    // An empty whitelist entry makes every path red and locked, and even "/" holds protected.
    Tiers tiers(H, {""}, {});
    for (std::string path : {H + "/Library/Caches/x", "/opt/x"s, H + "/.Trash/x"}) {
        EXPECT_EQ(tiers.classify(path), R) << path;
        EXPECT_TRUE(tiers.is_system_locked(path)) << path;
    }
    EXPECT_TRUE(tiers.holds_protected("/"));
}

TEST(Tiers, SwitchedOffProtectionsStopCountingByExactKey) {
    // Switched-off keys match exactly: "Documents" turns its protection off, but "library/mail"
    // does not match "Library/Mail".
    Tiers off(H, {}, {"Documents", "library/mail"});
    EXPECT_EQ(off.classify(H + "/Documents/report.pdf"), A);
    EXPECT_FALSE(off.holds_protected(H + "/Documents"));
    EXPECT_EQ(off.classify(H + "/Library/Mail/x"), R);  // the key's case differs: still on
    EXPECT_TRUE(off.holds_protected(H + "/Library/Mail"));
    EXPECT_TRUE(off.holds_protected(H));  // the home folder itself always counts
}

TEST(Tiers, Describe) {
    // describe returns a fixed sentence for known places and "" elsewhere. The match is case-exact
    // ("music" gets ""), and "/Applications Old" gets the same sentence as /Applications.
    Tiers tiers = bob();
    const std::string music = "Your music, and any GarageBand or Logic projects.";
    const std::string app =
        "An installed app. Uninstall apps removes it together with the settings and caches it leaves behind; "
        "dragging it here leaves those on disk.";
    EXPECT_EQ(tiers.describe(H + "/Music"), music);
    EXPECT_EQ(tiers.describe(H + "/Music/Logic/x"), music);
    EXPECT_EQ(tiers.describe(H + "/Public"), "The folder other people on this Mac, or on your network, can read.");
    EXPECT_EQ(tiers.describe(H + "/Applications/Foo.app"), "Apps installed in your home folder rather than for everyone.");
    EXPECT_EQ(tiers.describe("/Applications"), app);
    EXPECT_EQ(tiers.describe("/Applications/Foo.app/Contents"), app);
    EXPECT_EQ(tiers.describe("/Applications Old"), app);
    EXPECT_EQ(tiers.describe("/Volumes/Backup"),
              "An external drive or mounted disk image. Removing something here frees space on that drive, not on "
              "your Mac.");
    EXPECT_EQ(tiers.describe("/Users/SharedFiles"), "Shared with every account on this Mac.");
    EXPECT_EQ(tiers.describe(H), "");
    EXPECT_EQ(tiers.describe(H + "/music"), "");
    EXPECT_EQ(tiers.describe("/opt/x"), "");
}

// Below the Library a folder is told by its kind; the Library's own sentence is its alone.
TEST(Tiers, DescribeInsideTheLibraryByKind) {
    // Inside the Library a cache-kind folder at any depth gets the cache sentence, and Mobile
    // Documents gets the iCloud one. A lower-case "caches", a ".." climb or "Libraryx" gets "".
    Tiers tiers = bob();
    const std::string cache = "Files an app keeps to be faster; it rebuilds them";
    const std::string icloud = "Files kept in step with iCloud Drive";
    const std::pair<std::string, std::string> cases[] = {
        {"/Library", "Where every app keeps its settings, caches and saved data. Deleting parts of it by hand is how "
                     "apps lose their preferences or stop opening. Use the categories on Overview to clear caches "
                     "safely."},
        {"/Library/Caches", cache},
        {"/Library/Caches/com.spotify.client/Data", cache},
        {"/Library/Developer/CoreSimulator/Caches/dyld", cache},
        {"/Library/Containers/com.apple.Safari/Data/Library/Caches", cache},
        {"/Library/Containers/com.apple.Safari/Data/Library/caches", ""},  // an app's own name, as written
        {"/Library/Application Support/Google/Chrome/Default/GPUCache", cache},
        {"/Library/Application Support/Google/Chrome", ""},
        {"/Library/Mobile Documents", icloud},
        {"/Library/Mobile Documents/com~apple~CloudDocs/Thesis", icloud},
        {"/Library/Preferences", ""},
        {"/Library/Mail", ""},
        {"/Library/Caches/../Preferences", ""},
        {"/Libraryx/Caches", ""},
    };
    for (const auto& [relative, words] : cases) EXPECT_EQ(tiers.describe(H + relative), words) << relative;
}

// The answers worked out once for a folder are those each entry inside it would get, and
// they are worked out wherever the entry's name cannot change them.
TEST(Tiers, AnswersInsideAFolderAreTheEntriesOwn) {
    // answers_inside gives an optional description and lock answer for a folder. Where present,
    // each must equal what describe and is_system_locked give every child below. They are absent
    // where a child's name could change the answer: the Library's kinds, the whitelisted Keep
    // directly in Caches, or Work under /Volumes.
    const Tiers tiers = bob();
    struct Case {
        std::string folder;
        bool info_once, locked_once;
    };
    const Case cases[] = {
        {"/", false, false},
        {H, false, true},  // the name is the home place; no rule sits directly inside home
        {H + "/", false, true},
        {H + "/Music", true, true},
        {H + "/Music/Logic", true, true},
        {H + "/Library/Caches", true, false},  // the whitelisted Keep lies directly inside
        {H + "/Library/Caches/Keep", true, true},
        {H + "/Library/Caches/Keep/inner", true, true},
        {H + "/./Library", false, true},  // each entry of the Library by its kind
        {H + "/Library/Application Support/App", false, true},
        {H + "/Library/Mobile Documents", true, true},
        {"/Users", false, true},
        {"/Users/Shared", true, true},
        {"/Applications", true, true},
        {"/Applications Old", true, true},
        {"/Volumes", true, false},  // Work is whitelisted
        {"/Volumes/Work", true, true},
        {"/System", true, true},
        {"/opt", true, true},
        {"/opt/..", false, false},
        {"relative/folder", false, false},
    };
    // These names include those the rules look for, so a shared answer that a child's name should
    // have changed would show up as a mismatch.
    const std::string names[] = {"Music", "Applications", "Applications Old", "Shared", "SharedFiles", "Work",
                                 "Keep", "keep", "Library", "System", "Volumes", "Users", "x", "Caches",
                                 "Cache", "Mobile Documents"};
    for (const auto& c : cases) {
        const auto answers = tiers.answers_inside(c.folder);
        EXPECT_EQ(answers.info.has_value(), c.info_once) << c.folder;
        EXPECT_EQ(answers.locked.has_value(), c.locked_once) << c.folder;
        for (const auto& name : names) {
            // Avoids a double slash when the folder already ends with "/".
            const std::string child = c.folder.ends_with('/') ? c.folder + name : c.folder + "/" + name;
            if (answers.info) {
                EXPECT_EQ(*answers.info, tiers.describe(child)) << child;
            }
            if (answers.locked) {
                EXPECT_EQ(*answers.locked, tiers.is_system_locked(child)) << child;
            }
        }
    }
}

TEST(BuiltinProtected, EightRowsWithTheirSwitches) {
    support::TempHome home;
    // Eight rows come back. The first seven follow BUILTIN_PROTECTIONS with the path home/key,
    // switched on and removable. The eighth is the fixed macOS row, with an empty key, that cannot
    // be removed.
    auto rows = safety::tiers::builtin_protected();
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(rows[i].key, safety::tiers::BUILTIN_PROTECTIONS[i].key);
        EXPECT_EQ(rows[i].path, home / std::string(rows[i].key));
        EXPECT_TRUE(rows[i].on);
        EXPECT_TRUE(rows[i].removable);
    }
    // Row 3 must serialize to exactly these fields: key, name, path, note, on and removable.
    EXPECT_EQ(Json(rows[3]).dump(),
              Json::parse(R"({"key":"Library/Mail","name":"Mail","path":")" + home.home() +
                          R"(/Library/Mail","note":"Mail messages and attachments.","on":true,"removable":true})")
                  .dump());
    EXPECT_EQ(rows[7], (safety::tiers::ProtectedEntry{
                           "", "macOS itself",
                           "/System, /usr, /bin, /sbin, /etc, /Library, /private/etc, /private/var/db, "
                           "/private/var/root, /var/db, /var/root",
                           "System files macOS needs to run. Protected by macOS itself, so no app can remove these.",
                           true, false}));
}

TEST(SetProtection, SwitchesOneKeyAndKeepsItOnce) {
    support::TempHome home;
    settings::Settings start;
    start.whitelist = {home / "Keep"};
    start.unprotected = {"Desktop"};
    settings::save(start);

    // with_real_home reads the settings saved above, so Documents is red before the switch and
    // amber after it.
    EXPECT_EQ(Tiers::with_real_home().classify(home / "Documents/report.pdf"), R);
    ASSERT_TRUE(safety::tiers::set_protection("Documents", false));
    // Switching off twice stores the key once, appended after the existing "Desktop".
    ASSERT_TRUE(safety::tiers::set_protection("Documents", false));
    auto stored = settings::load();
    EXPECT_EQ(stored.unprotected, (std::vector<std::string>{"Desktop", "Documents"}));
    EXPECT_EQ(stored.whitelist, start.whitelist);  // the rest of the record survives
    EXPECT_EQ(Tiers::with_real_home().classify(home / "Documents/report.pdf"), A);
    // Row 0 is Documents, and builtin_protected reflects the stored switch.
    EXPECT_FALSE(safety::tiers::builtin_protected()[0].on);

    // Switching a key back on removes it from the list.
    ASSERT_TRUE(safety::tiers::set_protection("Desktop", true));
    EXPECT_EQ(settings::load().unprotected, (std::vector<std::string>{"Documents"}));
}

TEST(SetProtection, UnknownKeysAreRefusedWithoutTouchingTheFile) {
    support::TempHome home;
    // Keys match the built-in list exactly: an unlisted key, a different case, an empty key and a
    // trailing slash are all refused.
    for (std::string key : {"Downloads", "documents", "", "Documents/"}) {
        auto result = safety::tiers::set_protection(key, false);
        ASSERT_FALSE(result) << key;
        EXPECT_EQ(result.error(), key + " is not one of the built-in protections");
    }
    struct stat status {};
    // A refused key never creates the settings file, so stat fails.
    EXPECT_NE(stat(settings::settings_file().c_str(), &status), 0);
}

TEST(Tiers, NoHomeFolderIsAProgrammingErrorWhileTheProtectionListUsesBareKeys) {
    // Only root can switch to a user id the system has no entry for; the loop finds the first
    // unused id from 54321 up.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become a user the system does not know";
    uid_t stranger = 54321;
    while (getpwuid(stranger)) ++stranger;
    support::TempHome home;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is set before the user, since giving up root first would forbid the group
        // change. Exit codes 10 to 13 name the step that failed, and _exit ends the forked copy
        // without the parent's exit handlers.
        if (setgid(stranger) != 0 || setuid(stranger) != 0) _exit(10);
        unsetenv("HOME");
        auto rows = safety::tiers::builtin_protected();
        // With no home, builtin_protected falls back to the bare keys as paths, while
        // with_real_home must throw ProgrammingError with "no home directory".
        if (rows.size() != 8 || rows[0].path != "Documents" || rows[3].path != "Library/Mail") _exit(11);
        try {
            Tiers::with_real_home();
        } catch (const fail::ProgrammingError& error) {
            _exit(std::string(error.what()) == "no home directory" ? 0 : 12);
        }
        _exit(13);
    }
    int status = 0;
    // The parent waits for the child and expects a normal exit with status 0.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
