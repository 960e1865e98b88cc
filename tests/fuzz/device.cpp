// What sysctl, ioreg and system_profiler print about the Mac: any output gives a text for
// each figure, cut only between characters.
#include "check.h"
#include "stats/device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The tools' output reaches the readers as text, invalid UTF-8 replaced.
    std::string output = text::lossy(fuzz::bytes(data, size));
    auto memory = stats::memory_from(output);
    fuzz::check(memory.empty() || memory.ends_with(" GB"), "memory in whole GB");
    fuzz::check_text(stats::model_from_registry(output), "the model is text");
    fuzz::check_text(stats::model_from_profiler(output), "the model is text");
    fuzz::check_text(stats::serial_from(output), "the serial is text");
    return 0;
}
