#pragma once
// A dictionary's entries as libplist hands them back, each key fetched through its own check of
// the key and freed at once: how the defaults stand-in lists a dictionary, and how its fuzz
// target lists one beside it.
#include <plist/plist.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace plist_entries {

// Each entry of the dictionary `node` in libplist's order: its key (empty where libplist gives
// none) and its value, which the dictionary still owns.
inline std::vector<std::pair<std::string, plist_t>> of(plist_t node) {
    std::vector<std::pair<std::string, plist_t>> entries;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        if (!value) {
            std::free(key);
            break;
        }
        entries.emplace_back(key ? key : "", value);
        std::free(key);
    }
    std::free(iter);
    return entries;
}

}  // namespace plist_entries
