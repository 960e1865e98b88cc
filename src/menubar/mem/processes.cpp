/*
 * Decides whether a listed process may be asked to quit, and whether the process now running under
 * its id is still the one listed. listed_process reads the platform's facts for the id, keeps the
 * start time only when the executable path still matches, and asks refusal. refusal turns away low
 * ids, kernel threads, this program and its descendants, and other users' processes. Descent is
 * found by walking parents through the Asker's parent_of, which either reads afresh or caches per
 * listing.
 */
#include "menubar/mem/processes.h"

#include <unistd.h>

#include <map>
#include <memory>

#include "core/text.h"

namespace menubar::mem {
namespace {

// Deeper than any real family of processes; a loop in what was read ends here.
constexpr int MOST_GENERATIONS = 64;

// Nothing when the process's facts cannot be read, for example because it has exited.
std::optional<std::int32_t> parent_read_now(std::int32_t pid) {
    auto facts = platform::process_facts(pid);
    if (!facts) return std::nullopt;
    return facts->parent;
}

// Starts at the process's own parent and climbs with parent_of. Example: asker 500, parent 700,
// parent_of(700) = 500 gives true on the second step. An unreadable parent, a missing parent_of or
// 64 steps all end in false.
bool descends_from(const platform::ProcessFacts& facts, const Asker& asker) {
    std::int32_t above = facts.parent;
    for (int generation = 0; generation < MOST_GENERATIONS; ++generation) {
        if (above == asker.pid) return true;
        // Reaching id 1 or 0 means the top of the tree was passed without meeting the asker.
        if (above <= 1 || !asker.parent_of) return false;
        auto next = asker.parent_of(above);
        if (!next) return false;
        above = *next;
    }
    return false;
}

}  // namespace

Asker this_program() {
    return Asker{static_cast<std::int32_t>(getpid()), static_cast<std::uint32_t>(getuid()), parent_read_now};
}

Asker this_program_for_a_listing() {
    // The map is shared by every copy of the returned Asker's function. Failed reads are stored
    // too, so a parent that could not be read stays unknown for the listing's life.
    auto known = std::make_shared<std::map<std::int32_t, std::optional<std::int32_t>>>();
    Asker asker = this_program();
    asker.parent_of = [known](std::int32_t pid) {
        // try_emplace inserts an empty entry only on the first look; fresh says whether to read it
        // now.
        auto [at, fresh] = known->try_emplace(pid);
        if (fresh) at->second = parent_read_now(pid);
        return at->second;
    };
    return asker;
}

// The checks run in this order, so this program's own descendants get ITSELF even though they
// share its user.
std::optional<std::string> refusal(const platform::ProcessFacts& facts, const Asker& asker) {
    if (facts.pid < 2 || facts.kernel) return std::string(NOT_SIGNALLED);
    if (facts.pid == asker.pid || descends_from(facts, asker)) return std::string(ITSELF);
    if (facts.uid != asker.uid) return std::string(NOT_YOURS);
    return std::nullopt;
}

// An empty listed path never matches. A listed start time of 0 matches only facts that also read
// 0.
bool same_process(const ProcessIdentity& listed, const platform::ProcessFacts& now) {
    return !listed.executable.empty() && listed.pid == now.pid && listed.start_time == now.start_time &&
           listed.executable == text::lossy(now.executable);
}

ListedProcess listed_process(std::int32_t pid, std::string_view path, const Asker& asker) {
    // This is the answer when nothing can be confirmed: start time 0 and no Quit.
    ListedProcess listed{ProcessIdentity{pid, 0, std::string(path)}, false};
    auto facts = platform::process_facts(pid);
    // Another program under this id since the listing was taken: nothing of it is kept.
    if (!facts || path.empty() || text::lossy(facts->executable) != path) return listed;
    listed.identity.start_time = facts->start_time;
    listed.quittable = !refusal(*facts, asker);
    return listed;
}

// "/Applications/Foo.app" with ".../Contents/MacOS/Foo" is true. ".../Contents/MacOS/Sub/x" is
// false because of the slash, and ".../Contents/MacOS/" is false because the name is empty.
bool main_program_of(std::string_view bundle, std::string_view path) {
    if (bundle.empty() || !path.starts_with(bundle)) return false;
    std::string_view rest = path.substr(bundle.size());
    constexpr std::string_view PROGRAMS = "/Contents/MacOS/";
    if (!rest.starts_with(PROGRAMS)) return false;
    std::string_view name = rest.substr(PROGRAMS.size());
    return !name.empty() && name.find('/') == std::string_view::npos;
}

}  // namespace menubar::mem
