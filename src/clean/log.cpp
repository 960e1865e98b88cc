#include "clean/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "core/files.h"
#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "settings.h"

namespace clean {
namespace {

constexpr std::string_view FILE_NAME = "activity.log.jsonl";
constexpr std::array<std::string_view, 7> KEYS = {"ts_ms", "op", "name", "path", "bytes", "detail", "trash_name"};
// Every line has the first six; lines written before the Trash name was kept lack it.
constexpr std::size_t REQUIRED = 6;
constexpr bool is_number_field(std::size_t field) { return field == 0 || field == 4; }

// Reads one flat entry without building a document: the fields by key or by position,
// nested values allowed only under keys the entry does not have.
class LineReader : public nlohmann::json_sax<Json> {
public:
    LogEntry entry;

    bool complete() const {
        constexpr unsigned required = (1u << REQUIRED) - 1;
        if (mode_ == Mode::object) return (seen_ & required) == required;
        return mode_ == Mode::array && position_ >= REQUIRED;
    }

    bool null() override { return scalar(Kind::other); }
    bool boolean(bool) override { return scalar(Kind::other); }
    bool number_integer(number_integer_t value) override {
        if (value >= 0) return unsigned_value(static_cast<std::uint64_t>(value));
        return scalar(Kind::other);
    }
    bool number_unsigned(number_unsigned_t value) override { return unsigned_value(value); }
    bool number_float(number_float_t, const string_t&) override { return scalar(Kind::other); }
    bool string(string_t& value) override {
        text_ = std::move(value);
        return scalar(Kind::text);
    }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(Mode::object); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Mode::array); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        if (depth_ != 1) return true;
        field_ = KEYS.size();
        for (std::size_t i = 0; i < KEYS.size(); ++i) {
            if (KEYS[i] == name) field_ = i;
        }
        if (field_ == KEYS.size()) return true;
        if (seen_ & (1u << field_)) return false;  // a key given twice
        seen_ |= 1u << field_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Mode { none, object, array };
    enum class Kind { text, number, other };

    // The field the next value at the top level belongs to, or KEYS.size() for an ignored key.
    std::size_t target() {
        if (mode_ == Mode::array) return position_ < KEYS.size() ? position_++ : KEYS.size() + 1;
        return field_;
    }

    bool open(Mode mode) {
        if (depth_ == 0) {
            mode_ = mode;
        } else if (depth_ == 1) {
            std::size_t field = target();
            if (field != KEYS.size() || mode_ == Mode::array) return false;  // a container where a value belongs
        }
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    bool unsigned_value(std::uint64_t value) {
        number_ = value;
        return scalar(Kind::number);
    }

    bool scalar(Kind kind) {
        if (depth_ == 0) return false;  // the line is a bare value
        if (depth_ > 1) return true;    // inside an ignored member
        std::size_t field = target();
        if (field == KEYS.size()) return true;
        if (field > KEYS.size()) return false;  // an array of more values than there are fields
        if (is_number_field(field)) {
            if (kind != Kind::number) return false;
            (field == 0 ? entry.ts_ms : entry.bytes) = number_;
            return true;
        }
        if (kind != Kind::text) return false;
        std::string* texts[] = {nullptr, &entry.op, &entry.name, &entry.path, nullptr, &entry.detail, &entry.trash_name};
        *texts[field] = std::move(text_);
        return true;
    }

    Mode mode_ = Mode::none;
    int depth_ = 0;
    std::size_t field_ = KEYS.size();
    std::size_t position_ = 0;
    unsigned seen_ = 0;
    std::uint64_t number_ = 0;
    std::string text_;
};

}  // namespace

void to_json(Json& out, const LogEntry& entry) {
    // The path is display text here: the page only shows it.
    static const json::Fields<LogEntry> fields{"LogEntry", {
        {"ts_ms", &LogEntry::ts_ms},
        {"op", &LogEntry::op},
        {"name", &LogEntry::name},
        {"path", &LogEntry::path},
        {"bytes", &LogEntry::bytes},
        {"detail", &LogEntry::detail},
        {"trash_name", &LogEntry::trash_name},
    }};
    out = json::write(fields, entry);
}

std::optional<LogEntry> entry_from_line(std::string_view line) {
    LineReader reader;
    if (!json::parse_strict(line, reader) || !reader.complete()) return std::nullopt;
    return std::move(reader.entry);
}

}  // namespace clean

namespace clean::log {

std::string log_file() { return paths::join(settings::data_folder(), FILE_NAME); }

void append(const LogEntry& entry) {
    std::string path = log_file();
    std::string line;
    try {
        line = json::dump(Json(entry));
    } catch (const std::exception&) {
        return;
    }
    line += '\n';
    files::Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.valid()) return;
    // One write of the whole line: with O_APPEND it lands at the end as a unit. A short
    // write is not retried, since a second write could land after another job's line.
    ssize_t ignored;
    do {
        ignored = ::write(fd.get(), line.data(), line.size());
    } while (ignored < 0 && errno == EINTR);
}

std::vector<LogEntry> entries_from_text(std::string_view content) {
    std::vector<LogEntry> out;
    std::string_view rest = content;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (auto entry = entry_from_line(line)) out.push_back(std::move(*entry));
    }
    return out;
}

std::vector<LogEntry> read_history() {
    auto content = files::read_regular(log_file());
    if (!content) return {};
    return entries_from_text(*content);
}

std::uint64_t now_ms() {
    return numbers::unix_ms(std::chrono::system_clock::now());
}

}  // namespace clean::log
