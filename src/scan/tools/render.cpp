/*
 * Turns images into PNG bytes with sips, working inside one per-process folder made by mkdtemp,
 * then reads the result back and deletes the file. private_folder keeps that folder's path in
 * shared state guarded by folder_lock and reuses it while it stays private under the same
 * temporary base. png_by_sips depends on it, and base64 with data_url turn the bytes into a data
 * URL.
 */
#include "scan/tools/render.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/files.h"
#include "core/paths.h"
#include "sysbin.h"

namespace scan::render {
namespace {

// A large screenshot renders in well under a second; a stuck sips must not hold the window.
constexpr std::chrono::seconds SIPS_LIMIT{30};

// Guards folder_base and folder_path, which every call of private_folder reads and may replace.
std::mutex folder_lock;
std::string folder_base;  // the temporary folder it was made in
std::string folder_path;

// Ours alone: a real folder, owned by us, that no one else may enter.
bool still_private(const std::string& path) {
    return files::open_private_folder(path, files::Others::kept_out).has_value();
}

// Removes the rendering, whatever is at that name.
void discard(int folder, const std::string& file_name) { ::unlinkat(folder, file_name.c_str(), 0); }

}  // namespace

std::optional<std::string> private_folder() {
    std::lock_guard lock(folder_lock);
    std::string base = files::temporary_folder();
    // Reused only while the temporary base is unchanged and the folder still checks out as
    // private; otherwise a new one is made.
    if (!folder_path.empty() && base == folder_base && still_private(folder_path)) return folder_path;
    std::string pattern = paths::join(base, fmt::format("quvel-render-{}-XXXXXX", static_cast<long>(::getpid())));
    // mkdtemp rewrites the X's in place, so it is given a writable NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder 0700 under a name that did not exist.
    if (!::mkdtemp(buffer.data())) return std::nullopt;
    folder_base = std::move(base);
    folder_path = buffer.data();
    return folder_path;
}

std::optional<std::string> png_by_sips(const std::string& source, std::uint32_t size, const std::string& file_name) {
    if (!paths::is_absolute(source) || paths::has_nul(source)) return std::nullopt;
    // A slash would place the output outside the folder, and an empty name would name the folder
    // itself.
    if (file_name.empty() || file_name.find('/') != std::string::npos) return std::nullopt;
    auto folder = private_folder();
    if (!folder) return std::nullopt;
    // Opened without following a link; the read and both removals go through this descriptor, so
    // they act in the folder just checked.
    files::Fd fd(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    // A leftover file of that name is removed first, so it cannot be read back as this run's
    // output.
    discard(fd.get(), file_name);

    auto command = sysbin::cmd("sips");
    command.arg("-s").arg("format").arg("png").arg("--resampleHeightWidthMax").arg(std::to_string(size));
    command.arg(source).arg("--out").arg(paths::join(*folder, file_name));
    auto output = sysbin::run(command, SIPS_LIMIT);
    std::optional<std::string> png;
    // Read only when sips reports success; a timeout or failure leaves png empty.
    if (output && output->success()) png = files::read_regular_at(fd.get(), file_name);
    discard(fd.get(), file_name);
    return png;
}

std::string base64(std::string_view bytes) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters per started group of three bytes: 5 bytes give (5 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16 | static_cast<unsigned char>(bytes[at + 1]) << 8 |
                              static_cast<unsigned char>(bytes[at + 2]);
        for (int shift : {18, 12, 6, 0}) out += ALPHABET[(group >> shift) & 0x3F];
    }
    // Example: with 5 bytes the loop takes 3, rest is 2, and the tail adds three characters and
    // one "=".
    std::size_t rest = bytes.size() - at;
    if (rest > 0) {
        std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
        if (rest == 2) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        out += ALPHABET[(group >> 18) & 0x3F];
        out += ALPHABET[(group >> 12) & 0x3F];
        out += rest == 2 ? ALPHABET[(group >> 6) & 0x3F] : '=';
        out += '=';
    }
    return out;
}

std::string data_url(std::string_view png) { return "data:image/png;base64," + base64(png); }

}  // namespace scan::render
