// What osascript prints when the administrator removal answers: the sentence for a failure is
// always one sentence of text, its quoted detail cut to 160 characters; root's reports are read
// only in their own shape, each with a use per code.
#include <cstddef>

#include "check.h"
#include "clean/admin_delete.h"
#include "scripts.h"

namespace {

std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

void check_reports(std::string_view output) {
    for (const auto& report : scripts::run_reports(output)) {
        fuzz::check(report.codes.size() == report.uses.size(), "a use for each code");
        fuzz::check(report.codes.find_first_not_of("acgkpCKPs") == std::string::npos, "codes of the nine kinds");
        fuzz::check(report.trash == scripts::TrashState::ok || (report.codes.empty() && report.detail.empty()),
                    "nothing of items where the Trash was not the one checked");
    }
    fuzz::check_text(scripts::without_reports(text::lossy(output)), "the rest is text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    std::string sentence = clean::admin_delete::refusal_of(text::lossy(input));
    fuzz::check(!sentence.empty(), "a sentence");
    fuzz::check_text(sentence, "the sentence is text");
    constexpr std::string_view REFUSED = "macOS refused: ";
    if (sentence.starts_with(REFUSED))
        fuzz::check(characters(std::string_view(sentence).substr(REFUSED.size())) <= 160, "details are cut to 160 characters");
    check_reports(input);
    return 0;
}
