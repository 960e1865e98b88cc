// What osascript prints on standard error when the administrator command fails: always one
// sentence of text, its quoted detail cut to 160 characters.
#include <cstddef>

#include "check.h"
#include "clean/admin_delete.h"

namespace {

std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string sentence = clean::admin_delete::refusal_of(text::lossy(fuzz::bytes(data, size)));
    fuzz::check(!sentence.empty(), "a sentence");
    fuzz::check_text(sentence, "the sentence is text");
    constexpr std::string_view REFUSED = "macOS refused: ";
    if (sentence.starts_with(REFUSED))
        fuzz::check(characters(std::string_view(sentence).substr(REFUSED.size())) <= 160, "details are cut to 160 characters");
    return 0;
}
