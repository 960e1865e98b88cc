/*
 * Fixed sample outputs, one string_view constant each, shared by the tests that parse them. Being
 * inline constexpr in a header, each has one definition across every file that includes it.
 */
#pragma once
// What macOS's tools print, as the monitor's readers meet it.
#include <cstdint>
#include <string_view>

namespace samples {

// The header gives pages of 16384 bytes, and each figure ends with a dot. "Translation faults"
// keeps its quotes in the label. "Pages free" is the first line starting with "Pages", which a
// prefix match on "Pages" alone depends on.
inline constexpr std::string_view VM_STAT =
    "Mach Virtual Memory Statistics: (page size of 16384 bytes)\n"
    "Pages free:                              16063.\n"
    "Pages active:                           285735.\n"
    "Pages inactive:                         282587.\n"
    "Pages speculative:                        2569.\n"
    "Pages throttled:                             0.\n"
    "Pages wired down:                       151399.\n"
    "Pages purgeable:                         22218.\n"
    "\"Translation faults\":                438427817.\n"
    "Pages copy-on-write:                  19398614.\n"
    "Pages zero filled:                   198621282.\n"
    "Pages reactivated:                     7393869.\n"
    "Pages purged:                          3213050.\n"
    "File-backed pages:                      188543.\n"
    "Anonymous pages:                        382348.\n"
    "Pages stored in compressor:             556180.\n"
    "Pages occupied by compressor:           178236.\n"
    "Decompressions:                        5946013.\n"
    "Compressions:                          9065567.\n"
    "Pageins:                               8935046.\n"
    "Pageouts:                                60512.\n"
    "Swapins:                                     0.\n"
    "Swapouts:                                    0.\n";

// This must equal the page size in VM_STAT's header. The readings tests multiply page counts by
// it, so changing one without the other breaks their expectations.
inline constexpr std::uint64_t PAGE = 16384;

// Megabyte figures with two decimals, three name = value pairs, and a parenthesised note after
// them.
inline constexpr std::string_view SWAP_USAGE = "total = 2048.00M  used = 1024.50M  free = 1023.50M  (encrypted)\n";

inline constexpr std::string_view LOAD = "{ 2.38 2.11 1.94 }\n";

// Two lines; the battery line separates its id from the charge with a tab.
inline constexpr std::string_view DISCHARGING =
    "Now drawing from 'Battery Power'\n"
    " -InternalBattery-0 (id=4653155)\t85%; discharging; 5:12 remaining present: true\n";

// lo0 and en0 repeat once per address, with "-" in the error and collision columns of each
// non-link row. gif0 carries an asterisk after its name.
inline constexpr std::string_view NETSTAT =
    "Name       Mtu   Network       Address            Ipkts Ierrs     Ibytes    Opkts Oerrs     Obytes  Coll\n"
    "lo0        16384 <Link#1>                        434545     0   63877439   434545     0   63877439     0\n"
    "lo0        16384 127           127.0.0.1         434545     -   63877439   434545     -   63877439     -\n"
    "lo0        16384 ::1/128       ::1               434545     -   63877439   434545     -   63877439     -\n"
    "gif0*      1280  <Link#2>                             0     0          0        0     0          0     0\n"
    "en0        1500  <Link#6>    a4:83:e7:12:34:56  1755892     0 1863340029  1084887     0  212930751     0\n"
    "en0        1500  fe80::1c3d:   fe80::1c3d:4a5b: 1755892     - 1863340029  1084887     -  212930751     -\n"
    "en0        1500  192.168.1     192.168.1.23     1755892     - 1863340029  1084887     -  212930751     -\n"
    "en1        1500  <Link#7>    a4:83:e7:12:34:57     1000     0     200000      500     0     100000     0\n"
    "utun0      1380  <Link#16>                          123     0      45678      321     0      98765     0\n";

// The BatteryData line nests CycleCount, DesignCapacity and MaxCapacity with other values (9999
// and 1). CycleCountLastQmax begins with CycleCount. Only the top-level quoted lines carry 512,
// 5000 and 4500.
inline constexpr std::string_view BATTERY_REGISTRY =
    "+-o AppleSmartBattery  <class AppleSmartBattery, id 0x100000281, registered, matched, active, busy 0 (0 ms), "
    "retain 7>\n"
    "    {\n"
    "      \"BatteryData\" = {\"CycleCount\"=9999,\"DesignCapacity\"=1,\"MaxCapacity\"=1}\n"
    "      \"CycleCountLastQmax\" = 498\n"
    "      \"CycleCount\" = 512\n"
    "      \"DesignCapacity\" = 5000\n"
    "      \"MaxCapacity\" = 4500\n"
    "    }\n";

}  // namespace samples
