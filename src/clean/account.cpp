/*
 * Keeps the account of a removal: what went, what stayed because it belongs to another user or is
 * locked, the first refusal and where the removal stopped. It then turns that account into the
 * sentence the user sees. Parts are added up with merge and +=, and answer chooses between
 * success, the bare refusal and a "Partly removed" sentence. The stopped_ helpers build the clause
 * naming where a removal halted, and went_on passes running totals to a Watch at most once per
 * interval.
 */
#include "clean/account.h"

#include <fmt/format.h>

#include "clean/refusals.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/text.h"

namespace clean::account {
namespace {

std::string items(std::uint64_t n) { return fmt::format("{} item{}", n, n == 1 ? "" : "s"); }

// What stayed, as the clause after what went.
std::string stayed_clause(const Stayed& stayed) {
    // This is reached only with foreign or locked above zero: 1 foreign and 2 locked give "3 items
    // inside stay: 1 belongs to another user, 2 are locked".
    const std::uint64_t foreign = stayed.foreign, locked = stayed.locked;
    if (foreign > 0 && locked > 0)
        return fmt::format("{} inside stay: {} {} to another user, {} {} locked", items(foreign + locked), foreign,
                           foreign == 1 ? "belongs" : "belong", locked, locked == 1 ? "is" : "are");
    if (foreign > 0)
        return fmt::format("{} inside {} to another user and {}", items(foreign), foreign == 1 ? "belongs" : "belong",
                           foreign == 1 ? "stays" : "stay");
    return fmt::format("{} inside {} locked and {}", items(locked), locked == 1 ? "is" : "are",
                       locked == 1 ? "stays" : "stay");
}

std::string stopped_at(std::string_view path, std::string_view why) {
    return fmt::format("it stopped at {}{}, and the rest stays", text::lossy(path), why);
}

// Nothing of it went and nothing stopped it: only what the user may not remove stayed, which
// its sentence names.
bool only_went_past(const Account& account) {
    const bool stayed = account.stayed.foreign > 0 || account.stayed.locked > 0;
    return account.went.entries == 0 && account.stop.empty() && stayed;
}

}  // namespace

Went& operator+=(Went& into, const Went& more) {
    // Both totals are added with numbers::saturating_sum, as merge does for the stayed counts.
    into.bytes = numbers::saturating_sum(into.bytes, more.bytes);
    into.entries = numbers::saturating_sum(into.entries, more.entries);
    return into;
}

bool whole(const Account& account) { return account.refused.empty(); }

bool partly(const Account& account) { return !whole(account) && account.went.entries > 0; }

std::expected<void, std::string> answer(const Account& account) {
    if (whole(account)) return {};
    // A refusal with nothing gone returns the refusal sentence as it stands.
    if (!partly(account)) return std::unexpected(account.refused);
    const bool said = account.stayed.foreign > 0 || account.stayed.locked > 0 || !account.stop.empty();
    // With neither stays nor a stop to name, the refusal closes the sentence: 2,400,000 bytes gone
    // and refusal "denied" give "Partly removed: 2 MB freed; the rest stays (denied)".
    const std::string stop = said ? account.stop : fmt::format("the rest stays ({})", account.refused);
    return std::unexpected(partly_removed(account.went.bytes, account.stayed, stop));
}

Account refused(std::string sentence, std::string stop) {
    Account out;
    out.refused = std::move(sentence);
    out.stop = std::move(stop);
    return out;
}

Account of(const std::expected<void, std::string>& done) { return done ? Account{} : refused(done.error()); }

void merge(Account& into, const Account& part) {
    // Two parts that only went past what stays are told as one: by the lowest other owner of both.
    const bool told_by_stays = only_went_past(into) && only_went_past(part);
    into.went += part.went;
    into.stayed.foreign = numbers::saturating_sum(into.stayed.foreign, part.stayed.foreign);
    into.stayed.locked = numbers::saturating_sum(into.stayed.locked, part.stayed.locked);
    // Keeps the lowest owner seen across parts; a part without an owner never replaces one already
    // set.
    if (part.stayed.owner && (!into.stayed.owner || *part.stayed.owner < *into.stayed.owner))
        into.stayed.owner = part.stayed.owner;
    // The first part's refusal and stop win; later parts only fill an empty slot.
    if (into.refused.empty()) into.refused = part.refused;
    if (into.stop.empty()) into.stop = part.stop;
    if (told_by_stays) into.refused = refusal::left_to_others(into.stayed.owner);
}

std::string part_goes(std::uint64_t bytes, const fs::removable::Stays& stays) {
    const std::uint64_t foreign = stays.foreign_bytes, locked = stays.locked_bytes;
    std::string out = fmt::format("{} can be freed; ", bytes_text(bytes));
    if (foreign > 0 && locked > 0)
        return out + fmt::format("{} inside stays: {} belongs to another user, {} is locked",
                                 bytes_text(stays.bytes()), bytes_text(foreign), bytes_text(locked));
    if (foreign > 0) return out + fmt::format("{} inside belongs to another user and stays", bytes_text(foreign));
    return out + fmt::format("{} inside is locked and stays", bytes_text(locked));
}

std::string partly_removed(std::uint64_t bytes, const Stayed& stayed, std::string_view stop) {
    std::string out = fmt::format("Partly removed: {} freed", bytes_text(bytes));
    if (stayed.foreign > 0 || stayed.locked > 0) out += "; " + stayed_clause(stayed);
    if (!stop.empty()) out += fmt::format("; {}", stop);
    return out;
}

std::string stopped_protected(std::string_view path) { return stopped_at(path, ", which is protected"); }
std::string stopped_disk(std::string_view path) { return stopped_at(path, ", where another disk is mounted"); }
std::string stopped_changed(std::string_view path) { return stopped_at(path, ", which changed after it was checked"); }
std::string stopped_error(std::string_view path, int error_number) {
    return stopped_at(path, fmt::format(" ({})", errors::os_text(error_number)));
}
Account refused_at(std::string_view path, std::string sentence) {
    // The stop is built before sentence is moved into the account, because it quotes the same
    // text.
    std::string stop = stopped_refused(path, sentence);
    return refused(std::move(sentence), std::move(stop));
}

std::string stopped_refused(std::string_view path, std::string_view sentence) {
    return stopped_at(path, fmt::format(" ({})", sentence));
}

std::string stayed_of(std::uint64_t bytes, std::string_view name, std::string_view why) {
    return fmt::format("{} of {} stay ({})", bytes_text(bytes), name, why);
}

std::string bytes_text(std::uint64_t bytes) {
    const double v = static_cast<double>(bytes);
    // Uses decimal units: 1,234,567,890 gives 1.2 GB, 2,400,000 gives 2 MB and 999 gives 999 B;
    // rounding prints 1000 KB for 999,999.
    if (v >= 1e9) return fmt::format("{:.1f} GB", v / 1e9);
    if (v >= 1e6) return fmt::format("{:.0f} MB", v / 1e6);
    if (v >= 1e3) return fmt::format("{:.0f} KB", v / 1e3);
    return fmt::format("{} B", bytes);
}

void went_on(Watch* watch, const Went& so_far) {
    if (!watch || !watch->tell) return;
    const auto now = std::chrono::steady_clock::now();
    // The first call only arms the timer, so totals are told one interval after it at the
    // earliest, and then at most once per interval.
    if (watch->next == std::chrono::steady_clock::time_point{}) {
        watch->next = now + watch->every;
        return;
    }
    if (now < watch->next) return;
    watch->next = now + watch->every;
    // The totals told are before plus so_far, so a watch can carry what earlier parts already
    // freed.
    Went told = watch->before;
    told += so_far;
    watch->tell(told);
}

}  // namespace clean::account
