#include "monitor/network.h"

#include <gtest/gtest.h>

#include <string>

#include "monitor/samples.h"
#include "support/fixture_tool.h"

namespace {

using support::FixtureTool;
using Calls = FixtureTool::Calls;

TEST(NetCounters, AddsTheLinkRowsOfTheEnInterfaces) {
    struct Case {
        std::string output;
        std::uint64_t rx, tx;
    };
    const std::string header = "Name       Mtu   Network       Address            Ipkts Ierrs     Ibytes    Opkts Oerrs     Obytes  Coll\n";
    const Case cases[] = {
        // Loopback, address rows and other interfaces are left out.
        {std::string(samples::NETSTAT), 1863340029ull + 200000, 212930751ull + 100000},
        {header, 0, 0},
        {"", 0, 0},
        // The heading line is never read, even when it looks like a row.
        {"en0  1500  <Link#4>  aa:bb:cc:dd:ee:ff  1 0 700 2 0 900 0\n", 0, 0},
        // A column that does not read adds nothing; a short row is skipped.
        {header + "en0  1500  <Link#4>  aa:bb:cc:dd:ee:ff  1 0 lots 2 0 900 0\n", 0, 900},
        {header + "en0  1500  <Link#4>  aa:bb:cc:dd:ee:ff  1 0 700 2 0\n", 0, 0},
        {header + "en3* 1500  <Link#9>  aa:bb:cc:dd:ee:ff  1 0 700 2 0 900 0\n", 700, 900},
        // The totals wrap as the counters themselves do.
        {header + "en0 1500 <Link#4> a 1 0 18446744073709551615 2 0 18446744073709551615 0\n"
                  "en1 1500 <Link#5> b 1 0 2 2 0 1 0\n", 1, 0},
    };
    for (const auto& c : cases) {
        FixtureTool netstat("netstat");
        netstat.set_stdout(c.output);
        auto counters = monitor::net_counters();
        EXPECT_EQ(counters.rx, c.rx) << c.output;
        EXPECT_EQ(counters.tx, c.tx) << c.output;
        EXPECT_EQ(netstat.calls(), (Calls{{"-ib"}}));
    }
}

}  // namespace
