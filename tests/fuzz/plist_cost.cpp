// The defaults stand-in's measure of a property list (`plist_cost::of`) beside libplist's own
// reading of the same bytes: an XML list the measure calls readable is one libplist reads and
// the other way round, and what libplist makes of any list the measure lets through is no
// deeper, no larger and no heavier than the measure said, under the stand-in's limits and
// under small ones that inputs of a few kilobytes pass.
#include <plist/plist.h>

#include <cstdlib>

#include "check.h"
#include "plist_cost.h"
#include "plist_entries.h"

namespace {

struct Made {
    std::uint64_t objects = 0, bytes = 0;
    int depth = 0;
};

void measure(plist_t node, int depth, Made& made);

void measure_array(plist_t node, int depth, Made& made) {
    plist_array_iter iter = nullptr;
    plist_array_new_iter(node, &iter);
    plist_t item = nullptr;
    for (plist_array_next_item(node, iter, &item); item; plist_array_next_item(node, iter, &item)) {
        measure(item, depth + 1, made);
    }
    std::free(iter);
}

// Each entry's key is fetched as the stand-in fetches it, which libplist checks itself.
void measure_dict(plist_t node, int depth, Made& made) {
    for (const auto& [key, value] : plist_entries::of(node)) {
        ++made.objects;
        made.bytes += key.size();
        measure(value, depth + 1, made);
    }
}

void measure(plist_t node, int depth, Made& made) {
    ++made.objects;
    made.depth = std::max(made.depth, depth);
    std::uint64_t length = 0;
    switch (plist_get_node_type(node)) {
        case PLIST_STRING: plist_get_string_ptr(node, &length); break;
        case PLIST_DATA: plist_get_data_ptr(node, &length); break;
        case PLIST_ARRAY: return measure_array(node, depth, made);
        case PLIST_DICT: return measure_dict(node, depth, made);
        default: break;
    }
    made.bytes += length;
}

void compare(std::string_view bytes, const plist_cost::Limits& limits) {
    const plist_cost::Cost cost = plist_cost::of(bytes, limits);
    if (cost.refused) return;
    fuzz::check(cost.objects <= limits.objects && cost.depth <= limits.depth && cost.bytes <= limits.bytes &&
                    cost.work <= limits.work,
                "a measure let through is within its limits");
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (!bytes.starts_with("bplist00")) {
        fuzz::check((root != nullptr) == cost.readable, "an XML list is readable exactly when libplist reads it");
    }
    if (!root) return;
    Made made;
    measure(root, 1, made);
    plist_free(root);
    fuzz::check(made.depth <= cost.depth, "libplist nests no deeper than measured");
    fuzz::check(made.objects <= cost.objects, "libplist makes no more objects than measured");
    fuzz::check(made.bytes <= cost.bytes, "libplist keeps no more bytes than measured");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::bytes(data, size);
    compare(bytes, plist_cost::LIMITS);
    compare(bytes, plist_cost::Limits{16, 4, 64, 4096});
    return 0;
}
