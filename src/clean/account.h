#pragma once
// What a removal took and what it left of one item: counted as it goes, told to whoever
// follows it a few times a second, and worded for the user when part of the item stays.
// Every route that removes (the walk's, and root's from its report) answers with it.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fs/removable.h"

namespace clean::account {

// What went: the allocated bytes it gave back, of the regular files among it (as sizes are
// measured) and of its links, each counted with its last name (a file still named elsewhere
// keeps its blocks); and how many entries, folders and links included.
struct Went {
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
};
Went& operator+=(Went& into, const Went& more);

// Entries a removal went past and left where they were, by why it could not remove them.
struct Stayed {
    std::uint64_t foreign = 0;  // another user's, or inside another user's folder
    std::uint64_t locked = 0;   // the user's own, locked against removal
    std::optional<std::uint32_t> owner = {};  // the lowest id of another user among them
};

// How the removal of one item came out. `refused` is empty when all of it went; otherwise it
// is the sentence for an item of which nothing went. `stop` says, as a clause for the
// partial sentence, where the removal stopped short of the rest (a protected place, another
// disk, a change, an error); it is empty when it only went past what it may not remove.
struct Account {
    Went went;
    Stayed stayed;
    std::string refused;
    std::string stop;
};

// All of it went.
bool whole(const Account& account);
// Part of it went and part stayed.
bool partly(const Account& account);
// The item's answer: success when all went; the refusal when nothing did; else the partial
// sentence.
std::expected<void, std::string> answer(const Account& account);
// An item of which nothing went, for `sentence`; `stop` when it ends the rest of a larger item.
Account refused(std::string sentence, std::string stop = {});
// The same, where the refusal of the entry at `path` also ends the rest of a larger item.
Account refused_at(std::string_view path, std::string sentence);
// The account of a removal that answers only success or a sentence: all, or nothing.
Account of(const std::expected<void, std::string>& done);
// A further part of the same item: its figures added, the first refusal and stop kept.
void merge(Account& into, const Account& part);

// What a clean of an item can take when part of it stays, as its offer says it: "6 MB can be
// freed; 2 MB inside belongs to another user and stays".
std::string part_goes(std::uint64_t bytes, const fs::removable::Stays& stays);

// "Partly removed: 480 MB freed; 12 items inside belong to another user and stay", with the
// stop clause after what stayed.
std::string partly_removed(std::uint64_t bytes, const Stayed& stayed, std::string_view stop);

// The stop clauses; `path` is shown as text.
std::string stopped_protected(std::string_view path);
std::string stopped_disk(std::string_view path);
std::string stopped_changed(std::string_view path);
std::string stopped_error(std::string_view path, int error_number);
std::string stopped_refused(std::string_view path, std::string_view sentence);
// Root's clause, which knows the bytes that stayed of the item named `name` and why, but not
// which entries: "12 KB of b stay (why)".
std::string stayed_of(std::uint64_t bytes, std::string_view name, std::string_view why);

// Bytes as the screens write them: decimal units, "480 MB", "1.5 GB", "12 KB", "0 B".
std::string bytes_text(std::uint64_t bytes);

// Who follows a long removal: told what went of the item so far, at most once every `every`.
// `before` is what earlier parts of the same item took; the first report is due `every`
// after the first entry went, so an item that goes at once is never told in between.
struct Watch {
    std::function<void(const Went&)> tell;
    std::chrono::milliseconds every{250};
    Went before;
    std::chrono::steady_clock::time_point next{};
};
// The part at hand has taken `so_far`: tells the watch when a report is due. Does nothing
// without a watch.
void went_on(Watch* watch, const Went& so_far);

}  // namespace clean::account
