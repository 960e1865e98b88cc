#include "settings.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/build_config.h"
#include "core/files.h"
#include "core/json_fields.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/home.h"

namespace settings {
namespace {

// The page gets and sends the whitelist's folders in their wire form; the file holds them as
// text.
const json::Fields<Settings>& fields() {
    static const json::Fields<Settings> fields{"Settings", {
        {"clean_method", &Settings::clean_method},
        {"auto_empty_days", &Settings::auto_empty_days},
        {"whitelist", &Settings::whitelist, json::path},
        {"updates_auto", &Settings::updates_auto},
        {"unprotected", &Settings::unprotected},
    }};
    return fields;
}

// The folder as the screens show paths: inside the home folder it reads from "~".
std::string shown_folder(std::string_view folder) {
    auto home = platform::home_folder();
    auto parts = home ? paths::below(*home, folder) : std::nullopt;
    if (!parts) return text::lossy(folder);
    std::string shown = "~";
    for (auto part : *parts) shown += "/" + text::lossy(part);
    return shown;
}

// Why a save failed, in the user's words: the system's number and message say nothing to them.
std::string_view plain_reason(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "Quvel may not write there";
        case EROFS: return "that disk is read-only";
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case ENOENT:
        case ENOTDIR: return "that folder is missing";
        case EISDIR: return "a folder stands where the settings file belongs";
        case EIO: return "the disk could not be written";
        default: return "the system would not write there";
    }
}

// The system errors a test has the save's steps fail with, by `testing::SaveStep`.
std::atomic<int> injected[2];

bool fails(testing::SaveStep step) {
    const int error = injected[static_cast<int>(step)].load();
    if (error != 0) errno = error;
    return error != 0;
}

bool write_whole(int fd, std::string_view content) {
    return !fails(testing::SaveStep::write) && files::write_all(fd, content);
}

bool flush(int fd) { return !fails(testing::SaveStep::flush) && ::fsync(fd) == 0; }

}  // namespace

void to_json(Json& out, const Settings& value) { out = json::write(fields(), value); }

decode::Result<Settings> from_json(const Json& value) {
    return json::read(fields(), value, json::Missing::defaulted, json::Paths::text);
}

decode::Result<Settings> from_json(const Json& value, decode::Into<Settings>) {
    // Every field is read before any folder is taken out of its wire form.
    auto read = from_json(value);
    if (!read) return read;
    if (auto paths = json::paths_from_wire(fields(), *read); !paths) return std::unexpected(std::move(paths.error()));
    return read;
}

}  // namespace settings

namespace settings {
namespace {

constexpr std::string_view FILE_NAME = "settings.json";

// Builds the document like nlohmann's own DOM reader, but stops at the second occurrence of
// a known top-level key: a settings file must say each thing once.
class StrictReader : public nlohmann::json_sax<Json> {
public:
    Json root;

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        Json* object = slot(Json::object());
        open_.push_back(object);
        return true;
    }
    bool key(string_t& name) override {
        Json& object = *open_.back();
        if (open_.size() == 1 && object.contains(name) && json::has_key(fields(), name)) return false;
        key_slot_ = &object[name];
        return true;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        Json* array = slot(Json::array());
        open_.push_back(array);
        return true;
    }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // Stores a value where the reader stands: the root, the next array element or the
    // object member whose key came last. Only the open containers' addresses are kept, and
    // nothing is added to a container while one of its members is open.
    Json* slot(Json value) {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& top = *open_.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        *key_slot_ = std::move(value);
        return key_slot_;
    }
    bool put(Json value) {
        slot(std::move(value));
        return true;
    }

    std::vector<Json*> open_;
    Json* key_slot_ = nullptr;
};

// Creates `folder` and its missing parents with 0777 less the umask; failures are left to
// whoever then opens something inside.
void make_folders(const std::string& folder) {
    auto parts = paths::components(folder);
    std::string path;
    for (std::string_view part : parts) {
        if (!path.empty() && path.back() != '/') path += '/';
        path += part;
        if (part == "/" || part == "." || part == "..") continue;
        ::mkdir(path.c_str(), 0777);
    }
}


std::string temp_folder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

}  // namespace

std::string data_folder() {
    auto home = platform::home_folder();
    std::string base = home ? paths::join(*home, "Library/Application Support") : temp_folder();
    std::string folder = paths::join(base, build::APP_ID);
    make_folders(folder);
    return folder;
}

std::string settings_file() { return paths::join(data_folder(), FILE_NAME); }

std::string to_text(const Settings& value) {
    return json::dump_pretty(json::write(fields(), value, json::Paths::text), 2);
}

std::optional<Settings> from_text(std::string_view content) {
    StrictReader reader;
    if (!json::parse_strict(content, reader)) return std::nullopt;
    auto decoded = from_json(reader.root);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

Settings load_from(const std::string& path) {
    auto content = files::read_regular(path);
    if (!content) return {};
    return from_text(*content).value_or(Settings{});
}

std::expected<void, std::string> save_to(const std::string& path, const Settings& value) {
    // Written beside the file and renamed over it: a reader sees the old record or the new
    // one, never a half-written file, and a crash leaves the old one in place.
    static std::atomic<unsigned> counter{0};
    auto parent = paths::parent(path);
    std::string folder = parent && !parent->empty() ? std::move(*parent) : std::string(".");
    std::string name(paths::file_name(path).value_or(FILE_NAME));
    const std::string content = to_text(value);
    auto failed = [&](int error) -> std::expected<void, std::string> {
        return std::unexpected(fmt::format("Quvel couldn't save your settings in {}: {}. What was saved before still holds.",
                                           shown_folder(folder), plain_reason(error)));
    };

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = paths::join(folder, fmt::format(".{}.{}.{}.tmp", name, ::getpid(), counter++));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return failed(errno);
    }
    if (fd < 0) return failed(EEXIST);
    files::Fd file(fd);
    int error = 0;
    if (!write_whole(file.get(), content) || !flush(file.get())) error = errno;
    if (!file.close() && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return failed(error);
    }
    // The new record is in place; syncing its folder only makes the rename last a power cut.
    files::Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return {};
}

Settings load() { return load_from(settings_file()); }

std::expected<void, std::string> save(const Settings& value) { return save_to(settings_file(), value); }

namespace testing {
void fail_save_at(SaveStep step, int error) { injected[static_cast<int>(step)].store(error); }
}  // namespace testing

std::expected<void, std::string> set_settings(const Settings& value) {
    for (const auto& folder : value.whitelist) {
        if (!text::is_utf8(folder))
            return std::unexpected(fmt::format(
                "Quvel can't protect {}: its name isn't UTF-8 text, which the settings file can't hold. Rename the "
                "folder, then protect it again.",
                text::lossy(folder)));
    }
    return save(value);
}

}  // namespace settings
