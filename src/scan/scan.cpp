#include "scan/scan.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/threads.h"
#include "scan/fda.h"

namespace scan {
namespace {

using safety::tiers::Tier;
using safety::tiers::Tiers;

// An unbounded channel that closes when its last sender is gone.
struct Channel {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<SourceResult> answers;
    std::size_t senders = 0;
};

// One sending end. Released when destroyed, so a source thread that dies still lets the
// channel close.
class Sender {
public:
    explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {
        std::lock_guard lock(channel_->mutex);
        ++channel_->senders;
    }
    Sender(const Sender& other) : Sender(other.channel_) {}
    Sender& operator=(const Sender&) = delete;
    ~Sender() { release(); }

    void send(SourceResult answer) {
        std::lock_guard lock(channel_->mutex);
        channel_->answers.push_back(std::move(answer));
        channel_->changed.notify_one();
    }

    void release() {
        if (!channel_) return;
        std::lock_guard lock(channel_->mutex);
        --channel_->senders;
        channel_->changed.notify_one();
        channel_.reset();
    }

private:
    std::shared_ptr<Channel> channel_;
};

// The next answer, or nothing once the channel is empty and every sender is gone.
std::optional<SourceResult> receive(Channel& channel) {
    std::unique_lock lock(channel.mutex);
    channel.changed.wait(lock, [&] { return !channel.answers.empty() || channel.senders == 0; });
    if (channel.answers.empty()) return std::nullopt;
    SourceResult answer = std::move(channel.answers.front());
    channel.answers.pop_front();
    return answer;
}

// What the total adds up: one found item that is not red.
struct Counted {
    std::vector<std::string_view> parts;  // by components; a pseudo-path is one part of its own
    std::uint64_t size;
};

void count(ScanSummary& summary, std::vector<Counted>& counted, const SourceResult& answer) {
    if (answer.skipped) {
        ++summary.sources_skipped;
        return;
    }
    ++summary.sources_done;
    for (const auto& found : answer.items) {
        if (found.tier == Tier::red) continue;
        auto parts = paths::is_absolute(found.path) ? paths::components(found.path)
                                                    : std::vector<std::string_view>{found.path};
        counted.push_back({std::move(parts), found.size});
    }
}

// Every byte once: an item found twice, or lying inside another found item (a folder of
// ~/.cache that holds a model folder), adds nothing of its own. Sorted by components, what
// lies inside a folder follows it directly.
std::uint64_t total_once(std::vector<Counted> counted) {
    std::sort(counted.begin(), counted.end(), [](const Counted& a, const Counted& b) { return a.parts < b.parts; });
    std::uint64_t total = 0;
    const Counted* outer = nullptr;
    for (const auto& item : counted) {
        bool inside = outer && item.parts.size() >= outer->parts.size() &&
                      std::equal(outer->parts.begin(), outer->parts.end(), item.parts.begin());
        if (inside) continue;
        outer = &item;
        total = numbers::saturating_sum(total, item.size);
    }
    return total;
}

}  // namespace

ScanItem item(const Tiers& tiers, std::string_view path, std::string category, std::uint64_t size,
              std::string reason) {
    auto last = paths::file_name(path);
    return ScanItem{
        .path = std::string(path),
        .category = std::move(category),
        .name = text::lossy(last ? *last : path),
        .size = size,
        .tier = tiers.classify(path),
        .reason = std::move(reason),
    };
}

SourceResult run_source(const Source& source, const Tiers& tiers) {
    Found found = source.scan(tiers);
    if (!found) return SourceResult{std::string(source.name), {}, found.error()};
    return SourceResult{std::string(source.name), std::move(*found), std::nullopt};
}

namespace {

// The judge's answers, or, of a judge that only refuses, its refusals.
std::vector<safety::locks::Answer> answers_to(const safety::locks::Offers& offers,
                                              const std::vector<safety::locks::Offer>& asked) {
    if (offers.answers) return offers.answers(asked);
    std::vector<safety::locks::Answer> out;
    for (auto& refused : offers.refusals(asked)) out.push_back({std::move(refused), std::nullopt, {}});
    return out;
}

}  // namespace

void refuse(std::vector<ScanItem>& items, const safety::locks::Offers& offers) {
    std::vector<safety::locks::Offer> asked;
    asked.reserve(items.size());
    for (const auto& found : items)
        asked.push_back({found.path, found.category, found.kind, found.tier, found.size, found.stays});
    std::vector<safety::locks::Answer> answers = answers_to(offers, asked);
    for (std::size_t i = 0; i < items.size() && i < answers.size(); ++i) {
        auto& answer = answers[i];
        if (answer.goes) items[i].size = *answer.goes;
        if (!answer.told.empty()) items[i].reason = std::move(answer.told);
        if (answer.refused.empty()) continue;
        items[i].tier = Tier::red;
        items[i].reason = std::move(answer.refused);
    }
}

void run_scan(shell::App& app, const safety::locks::Offers& offers, std::span<const Source> table,
              const std::function<bool()>& probe_access) {
    // Only the source threads hold sending ends, so the channel closes once every one of
    // them has ended, even one that died before it sent.
    auto channel = std::make_shared<Channel>();
    for (const Source& source : table) {
        threads::spawn_detached([source, offers, sender = Sender(channel)]() mutable {
            SourceResult answer = run_source(source, offers.rules);
            refuse(answer.items, offers);
            sender.send(std::move(answer));
        });
    }

    ScanSummary summary;
    // The answers own the paths the counted parts point into.
    std::deque<SourceResult> answers;
    std::vector<Counted> counted;
    for (std::size_t received = 0; received < table.size(); ++received) {
        auto answer = receive(*channel);
        if (!answer) break;
        app.emit("scan://current", answer->source);
        const SourceResult& kept = answers.emplace_back(std::move(*answer));
        count(summary, counted, kept);
        app.emit("scan://source", kept);
    }
    summary.total_bytes = total_once(std::move(counted));
    summary.full_disk_access = probe_access();
    app.emit("scan://done", summary);
}

void start_scan(shell::App& app, safety::locks::OfferJudge judge) {
    threads::spawn_detached([&app, judge = std::move(judge)] {
        // The protected places where they really show, read once for every source: what lies
        // inside one under another name is never offered as junk.
        run_scan(app, judge(Tiers::with_real_home()), sources(), scan::fda::has_full_disk_access);
    });
}

}  // namespace scan
