// The macOS font names: with the configuration beside the program each one gets, through
// fontconfig, the very font its generic family gets from the system's configuration, and a
// real page draws each name with it rather than falling back; no system font goes missing;
// and the shell only points fontconfig there when nothing of the user's would change.
#include "shell/gtk/fonts.h"

#include <fmt/format.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "lib/app_context.h"
#include "support/asset_table.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Loads two fontconfig configurations side by side: the system's own, read with FONTCONFIG_FILE
// unset, and the shipped font-name file. match resolves a family at a weight to a font file and
// face the way fontconfig's substitution does, and font_files lists every face a configuration
// knows. The fixture loads both configurations, skips the tests when a macOS font is already
// installed, and restores FONTCONFIG_FILE afterwards. The last test measures text in a real page
// after use_mac_font_names has pointed fontconfig at the file.
const std::string CONFIGURATION = std::string(QUVEL_SOURCE_DIR) + "/src/shell/gtk/mac-font-names.conf";

const char* text(const FcChar8* value) { return reinterpret_cast<const char*>(value); }

// FONTCONFIG_FILE as it was, put back when the test ends.
struct SavedFontconfigFile {
    // Stays empty when the variable was unset at construction, so the destructor unsets it instead
    // of writing an empty value.
    std::optional<std::string> value;
    SavedFontconfigFile() {
        if (const char* v = std::getenv("FONTCONFIG_FILE")) value = v;
    }
    ~SavedFontconfigFile() {
        if (value) {
            setenv("FONTCONFIG_FILE", value->c_str(), 1);
        } else {
            unsetenv("FONTCONFIG_FILE");
        }
    }
};

// A configuration loaded from `file` (the system's own when empty), fonts included.
FcConfig* load(const std::string& file) {
    FcConfig* config = FcConfigCreate();
    const auto* name = file.empty() ? nullptr : reinterpret_cast<const FcChar8*>(file.c_str());
    // A null name makes fontconfig read its default configuration. The configuration is destroyed
    // on any failure, so callers only ever see a fully built configuration or nullptr.
    if (!FcConfigParseAndLoad(config, name, FcTrue) || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// Only family and weight vary between queries; the fixed pixel size and the scalable flag make
// both configurations answer the same question.
FcPattern* request(const char* family, int weight) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, 13.5);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    return pattern;
}

// The font file (and face in it) fontconfig answers.
struct Match {
    std::string file;
    int index = -1;
    bool operator==(const Match& other) const = default;
};

Match match(FcConfig* config, const char* family, int weight) {
    FcPattern* pattern = request(family, weight);
    // Configuration substitution runs first, then the defaults fill in what is still unset, and
    // only then is the pattern matched.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    Match answer;
    // With no match the answer keeps an empty file, which the tests treat as a failure.
    if (!found) return answer;
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) answer.file = text(file);
    FcPatternGetInteger(found, FC_INDEX, 0, &answer.index);
    FcPatternDestroy(found);
    return answer;
}

std::set<std::string> font_files(FcConfig* config) {
    FcPattern* all = FcPatternCreate();
    // Only file and face index are requested, so the list holds one entry per face.
    FcObjectSet* file = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(config, all, file);
    std::set<std::string> files;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* path = nullptr;
        int index = 0;
        FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path);
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        // Keys look like "/usr/share/fonts/x.ttc#1", so faces of one collection file count
        // separately.
        files.insert(std::string(text(path)) + "#" + std::to_string(index));
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(file);
    FcPatternDestroy(all);
    return files;
}

// name is the family asked of fontconfig, css the same name as written in a style sheet (quotes
// included), and generic the family whose font it should draw with.
struct Case {
    const char* name;
    // As the front end's style sheet writes it.
    const char* css;
    const char* generic;
};
const Case CASES[] = {
    {"-apple-system", "-apple-system", "sans-serif"},
    {"BlinkMacSystemFont", "BlinkMacSystemFont", "sans-serif"},
    {"SF Pro Text", "\"SF Pro Text\"", "sans-serif"},
    {"SF Pro Display", "\"SF Pro Display\"", "sans-serif"},
    {"Helvetica Neue", "\"Helvetica Neue\"", "sans-serif"},
    {"SF Mono", "'SF Mono'", "monospace"},
    {"ui-monospace", "ui-monospace", "monospace"},
    {"Menlo", "Menlo", "monospace"},
};

class MacFontNames : public testing::Test {
protected:
    void SetUp() override {
        // The system's own configuration, as the program would read it without the file.
        unsetenv("FONTCONFIG_FILE");
        system_ = load("");
        ours_ = load(CONFIGURATION);
        ASSERT_NE(system_, nullptr);
        ASSERT_NE(ours_, nullptr);
        // With a real macOS font present the names would resolve to it, so the comparison with the
        // generic family would not hold.
        if (shell::gtk::mac_fonts_installed(system_)) GTEST_SKIP() << "a macOS font is installed here";
    }
    void TearDown() override {
        if (ours_) FcConfigDestroy(ours_);
        if (system_) FcConfigDestroy(system_);
    }

    support::TempHome home_;
    SavedFontconfigFile saved_;
    // TearDown destroys both configurations before saved_ puts FONTCONFIG_FILE back.
    FcConfig* system_ = nullptr;
    FcConfig* ours_ = nullptr;
};

// For every name at four weights, the file configuration must pick the exact file and face the
// system picks for the generic family. The generic family itself must stay unchanged under the
// file.
TEST_F(MacFontNames, EachNameGetsTheFontOfItsGenericFamily) {
    for (const auto& c : CASES) {
        for (int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_MEDIUM, FC_WEIGHT_DEMIBOLD, FC_WEIGHT_BOLD}) {
            SCOPED_TRACE(std::string(c.name) + " at weight " + std::to_string(weight));
            Match drawn = match(system_, c.generic, weight);
            ASSERT_FALSE(drawn.file.empty());
            Match named = match(ours_, c.name, weight);
            EXPECT_EQ(named, drawn) << named.file << " in place of " << drawn.file;
            // The generic itself draws as before.
            EXPECT_EQ(match(ours_, c.generic, weight), drawn);
        }
    }
}

// Set equality: the file adds no face and drops none of the system's.
TEST_F(MacFontNames, KeepsEveryFontOfTheSystem) {
    auto system = font_files(system_);
    EXPECT_FALSE(system.empty());
    EXPECT_EQ(font_files(ours_), system);
}

// The configuration's only font folder holds a copy of the sans-serif font, renamed to Menlo at
// scan time. Its cache goes under the temporary home, so nothing is written outside it.
TEST_F(MacFontNames, AnInstalledMacFontIsSeen) {
    // A copy of the machine's sans-serif font that fontconfig lists as Menlo.
    Match sans = match(system_, "sans-serif", FC_WEIGHT_REGULAR);
    fs::path fonts = fs::path(home_.root()) / "fonts";
    fs::create_directories(fonts);
    fs::copy_file(sans.file, fonts / fs::path(sans.file).filename());
    fs::path file = fs::path(home_.root()) / "menlo.conf";
    std::ofstream(file) << "<?xml version=\"1.0\"?><fontconfig><dir>" << fonts.string() << "</dir><cachedir>"
                        << (fs::path(home_.root()) / "cache").string()
                        << "</cachedir><match target=\"scan\"><edit name=\"family\" mode=\"assign\">"
                           "<string>Menlo</string></edit></match></fontconfig>";
    FcConfig* menlo = load(file.string());
    ASSERT_NE(menlo, nullptr);
    EXPECT_TRUE(shell::gtk::mac_fonts_installed(menlo));
    FcConfigDestroy(menlo);
}

// Covers three cases: unset and file present, so the variable is set to the file; already set, so
// it is left alone; and file absent, so it stays unset.
TEST_F(MacFontNames, PointsFontconfigAtTheFileOnlyWhenNothingElseIsChosen) {
    shell::gtk::use_mac_font_names(CONFIGURATION);
    ASSERT_NE(std::getenv("FONTCONFIG_FILE"), nullptr);
    EXPECT_EQ(std::string(std::getenv("FONTCONFIG_FILE")), CONFIGURATION);

    // The user's own configuration stays.
    setenv("FONTCONFIG_FILE", "/etc/fonts/fonts.conf", 1);
    shell::gtk::use_mac_font_names(CONFIGURATION);
    EXPECT_EQ(std::string(std::getenv("FONTCONFIG_FILE")), "/etc/fonts/fonts.conf");

    // Without the file nothing is set.
    unsetenv("FONTCONFIG_FILE");
    shell::gtk::use_mac_font_names(home_.root() + "/missing.conf");
    EXPECT_EQ(std::getenv("FONTCONFIG_FILE"), nullptr);
}

// Each name followed by serif draws as its generic family: a name WebKit did not take would
// fall back to serif, as one that names no font at all does.
TEST_F(MacFontNames, APageDrawsEachNameInTheFontOfItsGenericFamily) {
    // serif is the baseline. sans-serif and monospace must measure differently from it, and a
    // family that exists nowhere must measure the same, which shows a name that is not taken falls
    // back to serif.
    std::string lines = "['serif', 'sans-serif', 'monospace', '\"No Such Family\", serif'";
    // Each entry goes inside backticks, so the single and double quotes in css reach the script
    // intact.
    for (const auto& c : CASES) lines += fmt::format(", `{}, serif`", c.css);
    const std::string script = "const families = " + lines + R"js(];
const widths = {};
for (const family of families) {
  const line = document.createElement('span');
  line.style.font = '20px ' + family;
  line.style.whiteSpace = 'nowrap';
  line.textContent = 'Quvel frees 1.2 GB of caches and logs 0123456789';
  document.body.append(line);
  widths[family] = line.getBoundingClientRect().width;
  line.remove();
}
return widths;)js";

    // The variable is set before the shell is built, so the page's font lookup uses the file.
    shell::gtk::use_mac_font_names(CONFIGURATION);
    ASSERT_NE(std::getenv("FONTCONFIG_FILE"), nullptr);
    support::AssetTable assets({{"/index.html", std::string("<!doctype html><html><body></body></html>")}});
    shell::gtk::Builder builder(gtktest::test_options());
    auto shell = builder.build(lib::shell_config(lib::app_context(assets.table())));
    ASSERT_TRUE(shell) << shell.error();
    std::optional<Json> widths;
    gtktest::Deadline deadline((*shell)->app(), 60, [] { return std::string("the widths the page measured"); });
    int status = (*shell)->run_loop([&](shell::App& app, shell::RunEvent event) {
        if (event != shell::RunEvent::ready) return;
        gtktest::when_loaded(app, "main", [&] {
            gtktest::evaluate(app, "main", script, [&](std::optional<Json> answer) {
                widths = std::move(answer);
                (void)app.exit(0);
            });
        });
    });
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(widths && widths->is_object());
    // A family missing from the answer reads as -1, which no measured width equals.
    auto width = [&](const std::string& family) { return widths->value(family, -1.0); };
    ASSERT_GT(width("serif"), 0);
    ASSERT_NE(width("sans-serif"), width("serif"));
    ASSERT_NE(width("monospace"), width("serif"));
    EXPECT_EQ(width("\"No Such Family\", serif"), width("serif"));
    for (const auto& c : CASES) {
        EXPECT_EQ(width(fmt::format("{}, serif", c.css)), width(c.generic)) << c.name;
    }
}

}  // namespace
