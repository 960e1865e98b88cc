/*
 * Sums the cumulative byte counters of the "en" interfaces from `netstat -ib`. `net_counters` runs
 * the tool; `net_counters_from` adds up the link-level rows of its text.
 */
#include "monitor/network.h"

#include "core/numbers.h"
#include "core/text.h"
#include "monitor/readings.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace monitor {

NetCounters net_counters() {
    return net_counters_from(stats::tool_output(sysbin::cmd("netstat").arg("-ib"), READING_LIMIT));
}

NetCounters net_counters_from(std::string_view output) {
    NetCounters counters;
    auto rows = text::lines(output);
    // Starting at 1 skips the header row.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        auto fields = text::words(rows[i]);
        if (fields.size() < 10 || !fields[0].starts_with("en")) continue;
        // Only the Link row counts, so an interface's address rows do not add its bytes again.
        if (fields[2].find("Link") == std::string_view::npos) continue;
        // Cumulative counters; their sum wraps like the counters themselves.
        counters.rx += numbers::unsigned_number(fields[6]).value_or(0);
        // Columns 6 and 9 are the byte counts in and out; an unreadable count adds 0.
        counters.tx += numbers::unsigned_number(fields[9]).value_or(0);
    }
    return counters;
}

}  // namespace monitor
