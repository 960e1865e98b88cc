// What mdls and defaults print for an app bundle (its identifier, its last-used date) and
// the bundle names the app scan reads from the folders: values are text, an identifier is a
// short word taken as it was printed, and a well-formed date gives the same moment as the
// calendar does.
#include <chrono>
#include <optional>

#include "check.h"
#include "uninstall/apps.h"
#include "uninstall/spotlight.h"

namespace {

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "2024-03-05 14:22:10 +0000" with every field in its range: the moment in milliseconds.
std::optional<std::uint64_t> calendar_ms(std::string_view text) {
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':' || text[19] != ' ')
        return std::nullopt;
    auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *year < 1970 || *hour > 23 || *minute > 59 ||
        *second > 59)
        return std::nullopt;
    using namespace std::chrono;
    year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                        std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok()) return std::nullopt;
    auto moment = sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second);
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(moment.time_since_epoch()).count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view output = fuzz::bytes(data, size);
    if (auto value = uninstall::spotlight::value_of(output)) {
        fuzz::check(!value->empty() && *value != "(null)", "a value is something");
        fuzz::check_text(*value, "values are text");
    }
    if (auto id = uninstall::spotlight::identifier(output)) {
        fuzz::check(*id == output && !id->empty() && id->size() <= uninstall::spotlight::LONGEST_IDENTIFIER &&
                        id->find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") ==
                            std::string::npos,
                    "an identifier is a short word, taken as it is");
    }
    auto ms = uninstall::apps::parse_spotlight_date(output);
    if (auto expected = calendar_ms(output)) fuzz::check(ms == expected, "a well-formed date is that moment");
    fuzz::check_text(uninstall::spotlight::app_name(output), "app names are text");
    (void)uninstall::spotlight::usable_operand(output);
    return 0;
}
