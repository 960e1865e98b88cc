/*
 * Downloads an update disk image into a private temporary folder and proves it against the
 * manifest's size and SHA-256 before handing it on. fetch_build makes and holds the folder, reuses
 * a matching image that is already there, and otherwise streams the body through Transfer, which
 * writes each chunk to a PartialFile and feeds the same bytes to the digest. Only after a flush
 * and a passing verify is the partial file renamed to the image name, with its descriptor kept
 * open. still_verified later rechecks that the held file, its name in the folder and the folder
 * path still refer to the same objects.
 */
#include "update/download.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/json_fields.h"
#include "core/paths.h"
#include "core/sha256.h"
#include "platform/flush.h"
#include "update/https.h"
#include "update/site.h"

namespace update {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view DEFAULT_NAME = "Quvel-update.dmg";
// Counts accepted bytes only: image_name stops after 80 of them, so a longer name is cut and must
// then still end in ".dmg" to be used.
constexpr std::size_t NAME_CHARS = 80;
// Read size when an existing image is hashed again.
constexpr std::size_t STEP = 65'536;
// Ten minutes for the whole request, given to https::get.
constexpr std::chrono::milliseconds DOWNLOAD_TIME{600'000};
// body reports at most once per 120 ms, so a fast connection does not call the progress function
// for every chunk.
constexpr std::chrono::milliseconds REPORT_EVERY{120};

using fs::open::Fd;
using fs::open::Identity;
using fs::open::identity_of;

// "/" and spaces are not allowed, so a kept name is always a single path component.
bool name_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Creates the folder's missing parents (0777 less the umask) and the folder itself (0700),
// then holds it open, link-free, once it proved to be a folder of this user that nobody
// else can write to. Answers the system's description when it is not.
std::expected<Fd, std::string> make_private_folder(const std::string& folder) {
    // The search starts at index 1, so the leading slash gives no empty prefix; "/a", then "/a/b",
    // and so on are tried. Their results are not checked, because the open below decides.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0777);
    }
    // An existing folder passes here with whatever mode it already has, which is why the owner and
    // write checks follow.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errors::os_text(errno));
    auto held = files::open_private_folder(folder, files::Others::may_read);
    if (held) return std::move(*held);
    // Only unreadable carries an errno, reported as the system's text below; the other two reasons
    // name the folder.
    switch (held.error().why) {
        case files::NotPrivate::another_owner:
            return std::unexpected(fmt::format("{} belongs to another user", folder));
        case files::NotPrivate::open_to_others:
            return std::unexpected(fmt::format("{} can be changed by other users", folder));
        case files::NotPrivate::unreadable:
            break;
    }
    return std::unexpected(errors::os_text(held.error().error));
}

// A file held open with the bytes its digest was taken over.
struct Checked {
    Fd fd;
    std::uint64_t size = 0;
};

// An image already in the folder that checks out against the manifest, read through the
// same digest as a download and held open; nothing for anything else (a link, a folder, a
// FIFO, a file that differs).
std::optional<Checked> reusable(int folder, const std::string& name, const Manifest& manifest) {
    // O_NOFOLLOW refuses a link at the name and O_NONBLOCK keeps a FIFO from stalling the open;
    // the fstat then rejects anything that is not a regular file.
    Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    std::vector<char> buffer(STEP);
    std::uint64_t size = 0;
    // size comes back as the count of bytes hashed, so verify compares the bytes the digest
    // actually covered.
    auto digest = sha256::of_file(fd.get(), buffer, size);
    if (!digest || !verify(manifest, size, *digest)) return std::nullopt;
    return Checked{std::move(fd), size};
}

// The partial file, removed again unless the download kept it.
class PartialFile {
public:
    PartialFile(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
    // The descriptor is closed before the unlink. Only a file that create opened and keep never
    // claimed is removed, so a name this object never opened is left alone.
    ~PartialFile() {
        fd_ = Fd();
        if (created_ && !kept_) ::unlinkat(folder_, name_.c_str(), 0);
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Created 0600 or emptied; a link there is not followed, a FIFO does not block.
    int create() {
        // O_TRUNC empties a stale partial file that may still be there.
        fd_ = Fd(::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          0600));
        if (fd_.get() < 0) return errno;
        created_ = true;
        struct stat status {};
        if (::fstat(fd_.get(), &status) != 0) return errno;
        // A non-regular file gives EINVAL; created_ is already set, so the destructor still
        // unlinks it.
        return S_ISREG(status.st_mode) ? 0 : EINVAL;
    }
    int fd() const { return fd_.get(); }
    // Keeps the file where it is, and hands its descriptor over.
    Fd keep() {
        kept_ = true;
        return std::move(fd_);
    }

private:
    int folder_;
    std::string name_;
    Fd fd_;
    bool created_ = false;
    bool kept_ = false;
};

// One download in progress: the body goes to the partial file and through the digest.
struct Transfer {
    // Every member here is a reference, so the manifest, callback, options and partial file must
    // outlive the transfer; fetch_build keeps them all on its stack for the whole call.
    Transfer(const Manifest& image, const ProgressFn& report, const DownloadOptions& measures, PartialFile& file)
        : manifest(image), progress(report), options(measures), partial(file) {}

    const Manifest& manifest;
    const ProgressFn& progress;
    const DownloadOptions& options;
    PartialFile& partial;
    sha256::Stream digest;
    // Stays 0 until the server answers, which lets transfer tell no answer apart from a refused
    // status.
    long status = 0;
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    std::chrono::steady_clock::time_point reported{};
    std::string failure;  // why the transfer stopped itself

    // Called once the answer's status and length are known; returning false stops the request
    // before any body is taken.
    bool answer(long code, std::optional<std::uint64_t> length) {
        status = code;
        // A non-2xx status stops without setting failure; transfer reports it by its code instead.
        if (code < 200 || code > 299) return false;
        // The manifest's size wins. With no size there and a length of 1000, total is 1000, and
        // with neither it is 0, meaning unknown.
        total = manifest.size != 0 ? manifest.size : length.value_or(0);
        // Checked before the partial file is created, so an oversized announcement writes nothing.
        if (length && *length > options.max_bytes) {
            failure = fmt::format("The download was interrupted: the server announced {} bytes, more than {}", *length,
                                  options.max_bytes);
            return false;
        }
        if (int error = partial.create()) {
            failure = fmt::format("Could not write the download: {}", errors::os_text(error));
            return false;
        }
        reported = options.now();
        return true;
    }

    bool body(std::string_view bytes) {
        // Written as a subtraction so the test cannot overflow, since received never exceeds
        // max_bytes. Example: with max 100 and 90 received, a 20-byte chunk is refused.
        if (bytes.size() > options.max_bytes - received) {
            failure = fmt::format("The download was interrupted: more than {} bytes arrived", options.max_bytes);
            return false;
        }
        if (!files::write_all(partial.fd(), bytes)) {
            failure = fmt::format("Could not write the download: {}", errors::os_text(errno));
            return false;
        }
        // The digest takes only bytes whose write succeeded, so it covers exactly what is in the
        // file.
        digest.add(bytes);
        received += bytes.size();
        auto now = options.now();
        // reported starts at the time of the answer, so the first report comes once REPORT_EVERY
        // has passed.
        if (now - reported >= REPORT_EVERY) {
            progress(received, total);
            reported = now;
        }
        return true;
    }
};

// Runs the request; answers why the download did not arrive whole.
std::optional<std::string> transfer(Transfer& state) {
    https::Handler handler{[&](long code, std::optional<std::uint64_t> length) { return state.answer(code, length); },
                           [&](std::string_view bytes) { return state.body(bytes); }};
    auto result = https::get({state.manifest.download, {}, DOWNLOAD_TIME}, handler);
    // A refused status takes precedence over how the request ended, because answer stopped it
    // without a failure text.
    if (state.status != 0 && (state.status < 200 || state.status > 299)) {
        return fmt::format("The download failed ({}).", state.status);
    }
    switch (result.end) {
        case https::End::complete:
            return std::nullopt;
        case https::End::stopped:
            // failure names the check in answer or body that stopped the request.
            return state.failure;
        case https::End::no_answer:
            return std::string("Could not reach the download. Check your connection.");
        case https::End::broken:
            break;
    }
    return fmt::format("The download was interrupted: {}", result.detail);
}

}  // namespace

void to_json(Json& out, const Progress& progress) {
    static const json::Fields<Progress> fields{"Progress", {
        {"received", &Progress::received},
        {"total", &Progress::total},
    }};
    out = json::write(fields, progress);
}

std::string update_folder() { return paths::join(files::temporary_folder(), "quvel-update"); }

std::string image_name(std::string_view download) {
    // With no slash, rfind gives npos, npos + 1 wraps to 0, and the whole text is the segment.
    std::string_view segment = download.substr(download.rfind('/') + 1);
    std::string name;
    for (char c : segment) {
        if (name.size() == NAME_CHARS) break;
        // Bytes that are not allowed are dropped, not replaced: "my image (1).dmg" becomes
        // "myimage1.dmg".
        if (name_byte(c)) name += c;
    }
    // "a.dmg" passes. ".dmg" fails on its leading dot and "a..dmg" fails on "..", so each of them
    // falls back to the default name.
    bool sound = !name.empty() && name[0] != '.' && name.size() >= 4 && name.ends_with(".dmg") &&
                 name.find("..") == std::string::npos;
    return sound ? name : std::string(DEFAULT_NAME);
}

std::string partial_name(std::string_view image) {
    // image_name always leaves a dot, so "Update.dmg" becomes "Update.part".
    std::string_view stem = image.substr(0, image.rfind('.'));
    return fmt::format("{}.part", stem);
}

std::expected<void, std::string> verify(const Manifest& manifest, std::uint64_t received, const sha256::Digest& digest) {
    // A manifest size of 0 means no size was published, and then only the digest is checked.
    if (manifest.size != 0 && received != manifest.size) {
        return std::unexpected(std::string("The download was incomplete. Try again."));
    }
    // Compared as text, so manifest.sha256 must be written the way sha256::text writes a digest.
    if (sha256::text(digest) != manifest.sha256) {
        return std::unexpected(
            fmt::format("The downloaded file did not match what {} published. Nothing was opened.", SITE_HOST));
    }
    return {};
}

std::expected<void, std::string> still_verified(const VerifiedImage& image) {
    const std::string changed = fmt::format(
        "The download changed after Quvel checked it, so it was not opened. Download it from {} instead.", SITE_HOST);
    struct stat held {}, named {}, folder {};
    // The held file must keep its recorded identity and size, the name in the held folder must
    // name that same file and not a link, and the folder path must still name the held folder; a
    // swap of any one of them fails.
    if (::fstat(image.file.get(), &held) != 0 || identity_of(held) != image.identity ||
        static_cast<std::uint64_t>(held.st_size) != image.size) {
        return std::unexpected(changed);
    }
    if (::fstatat(image.folder.get(), image.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        identity_of(named) != image.identity) {
        return std::unexpected(changed);
    }
    if (::lstat(image.folder_path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
        identity_of(folder) != identity_of(image.folder.get())) {
        return std::unexpected(changed);
    }
    return {};
}

std::expected<VerifiedImage, std::string> fetch_build(const std::string& folder, const Manifest& manifest,
                                                      const ProgressFn& progress, const DownloadOptions& options) {
    // The folder stays open from here on, and every name below is reached through it.
    auto dir = make_private_folder(folder);
    if (!dir) return std::unexpected(fmt::format("Could not prepare a place to download to: {}", dir.error()));
    const std::string name = image_name(manifest.download);
    // The file goes on with the folder it was checked in, held open since the check.
    auto verified = [&](Fd file, std::uint64_t size) {
        // Identity is taken from the open descriptor, not from the name, and is what
        // still_verified compares against.
        Identity identity = identity_of(file.get());
        return VerifiedImage{std::move(*dir), std::move(file), folder, name, paths::join(folder, name), identity, size};
    };
    // A whole, matching image from an earlier run is used without a download, and progress reports
    // it as complete.
    if (auto held = reusable(dir->get(), name, manifest)) {
        progress(held->size, held->size);
        return verified(std::move(held->fd), held->size);
    }

    const std::string partial_file = partial_name(name);
    ::unlinkat(dir->get(), partial_file.c_str(), 0);
    PartialFile partial(dir->get(), partial_file);
    Transfer state(manifest, progress, options, partial);
    if (auto failed = transfer(state)) return std::unexpected(*failed);

    // Flushed before the digest is trusted and the file renamed, so the bytes under the image name
    // have reached storage.
    if (int error = platform::full_flush(partial.fd())) {
        return std::unexpected(fmt::format("Could not finish writing the download: {}", errors::os_text(error)));
    }
    // With the size never known, received stands in for the total, so the last report shows
    // completion.
    progress(state.received, state.total != 0 ? state.total : state.received);
    if (auto checked = verify(manifest, state.received, state.digest.finish()); !checked) {
        return std::unexpected(checked.error());
    }
    // renameat within the held folder replaces any file already under the image name in one step.
    if (::renameat(dir->get(), partial_file.c_str(), dir->get(), name.c_str()) != 0) {
        int error = errno;
        // keep stops the destructor from unlinking, so the verified partial file stays where it
        // is.
        partial.keep();
        return std::unexpected(fmt::format("Could not finish the download: {}", errors::os_text(error)));
    }
    // keep marks the file as kept and hands its descriptor on as the image's.
    return verified(partial.keep(), state.received);  // it is the image now
}

}  // namespace update
