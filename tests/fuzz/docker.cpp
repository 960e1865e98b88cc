// What the container tool's client prints for the report, the containers and the dangling
// images: any output gives rows, references and sizes, never a crash or a wrapped count.
#include <limits>

#include "check.h"
#include "scan/docker.h"

namespace {

// Whatever digits follow "0.", the size is at most one of its unit (0.999... rounds up to 1).
void check_fraction(std::string_view output) {
    std::string digits;
    for (char c : output) {
        if (c >= '0' && c <= '9') digits += c;
    }
    fuzz::check(scan::docker::parse_docker_size("0." + digits + "B") <= 1, "a fraction of a byte is at most a byte");
    fuzz::check(scan::docker::parse_docker_size("0." + digits + "KB") <= 1000, "a fraction of a kilobyte is at most 1000");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view output = fuzz::bytes(data, size);
    (void)scan::docker::parse_docker_size(output);
    check_fraction(output);
    for (const auto& row : scan::docker::report_rows(output)) fuzz::check_text(row.type, "row types are text");
    auto in_use = scan::docker::images_in_use(output);
    for (const auto& reference : in_use) fuzz::check(!reference.empty(), "no empty image reference");

    // Adding a line to the listing never makes the total smaller: sums saturate.
    std::uint64_t total = scan::docker::dangling_bytes(output, {});
    std::string more(output);
    more += "\nffffffffffff\t1TB\n";
    std::uint64_t larger = scan::docker::dangling_bytes(more, {});
    fuzz::check(larger >= total, "one more image never lowers the total");
    fuzz::check(larger == std::numeric_limits<std::uint64_t>::max() || larger - total == 1'000'000'000'000,
                "the image's size is added once");
    (void)scan::docker::dangling_bytes(output, in_use);
    return 0;
}
