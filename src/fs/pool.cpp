#include "fs/pool.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/files.h"
#include "core/numbers.h"
#include "fs/size.h"
#include "fs/walk.h"

namespace fs::pool {
namespace {

constexpr std::size_t MOST_THREADS = 8;

struct Pool {
    std::size_t threads;
    // Workers for the whole process, so that no other arena can add threads either.
    tbb::global_control limit;
    tbb::task_arena arena;

    explicit Pool(std::size_t n)
        : threads(n), limit(tbb::global_control::max_allowed_parallelism, n), arena(static_cast<int>(n)) {
        arena.initialize();
    }
};

std::size_t cores() {
    int count = tbb::info::default_concurrency();
    return count < 1 ? 1 : static_cast<std::size_t>(count);
}

// Never destroyed: walks may still run on detached threads while the process ends.
Pool& pool() {
    static Pool* made = new Pool(std::min(cores(), MOST_THREADS));
    return *made;
}

// Parts handed over and not yet started, over every walk of the process: a walk shares its
// tree only while fewer than this wait, so idle threads find work and little waits long.
std::atomic<int> waiting{0};
std::atomic<int> walking{0};
std::atomic<int> peak{0};

struct Walking {
    Walking() {
        int now = walking.fetch_add(1, std::memory_order_relaxed) + 1;
        int seen = peak.load(std::memory_order_relaxed);
        while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
        }
    }
    ~Walking() { walking.fetch_sub(1, std::memory_order_relaxed); }
    Walking(const Walking&) = delete;
    Walking& operator=(const Walking&) = delete;
};

std::vector<char>& thread_buffer() {
    thread_local std::vector<char> buffer;
    return buffer;
}

// What the walks of one call may hold open. Every running walk holds its parent folder and
// its own frames; every waiting part one folder. Half the descriptor limit is left to the
// rest of the program; below a few dozen descriptors the tree is not shared at all.
struct Allowance {
    bool share = false;
    std::size_t per_walk = 0;
};

Allowance allowance(std::size_t threads) {
    rlimit limit{};
    rlim_t open = 256;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) open = limit.rlim_cur == RLIM_INFINITY ? 1 << 20 : limit.rlim_cur;
    const rlim_t half = open / 2;
    const rlim_t fits = half / threads;
    // Per running walk: its parent, its frames, and up to two waiting parts.
    if (fits < 3 + 2) return {};
    return {true, static_cast<std::size_t>(std::min<rlim_t>(fits - 3, 64))};
}

// One call: the shared answer and the group its parts run in.
struct Job {
    tbb::task_group* group = nullptr;
    Allowance allowance;
    platform::FileSystem within;  // the root's: no part of the walk leaves it
    int waiting_target = 1;
    const removable::User* user = nullptr;  // set when what stays is counted
    std::atomic<std::uint64_t> total{0};
    std::mutex stays_mutex;
    removable::Stays stays;

    void add(const fs::size::Sizer& part) {
        std::uint64_t seen = total.load(std::memory_order_relaxed);
        while (!total.compare_exchange_weak(seen, numbers::saturating_sum(seen, part.total),
                                            std::memory_order_relaxed)) {
        }
        if (!part.stays.any()) return;
        std::lock_guard lock(stays_mutex);
        stays += part.stays;
    }
    fs::size::Sizer sizer() const {
        fs::size::Sizer out;
        out.user = user;
        return out;
    }

    bool wanted() const {
        return allowance.share && waiting.load(std::memory_order_relaxed) < waiting_target;
    }

    bool hand_over(int folder, std::string names);
};

// Subfolders of one folder, walked on whichever thread takes the part.
class Part final : public fs::walk::Splitter {
public:
    Part(Job& job, files::Fd folder, std::string names)
        : job_(job), folder_(std::move(folder)), names_(std::move(names)) {}

    void run() {
        Walking walking;
        fs::size::Sizer sizer = job_.sizer();
        const fs::walk::Sharing sharing{this, &thread_buffer(), job_.allowance.per_walk, &job_.within};
        while (cursor_ < names_.size()) {
            if (wanted()) hand_over_own(true);
            const char* name = names_.data() + cursor_;
            std::size_t length = std::strlen(name);
            cursor_ += length + 1;
            files::Fd fd = fs::walk::open_subfolder(folder_.get(), name, job_.within);
            if (!fd.valid()) continue;  // as the walk itself: what cannot be opened counts nothing
            fs::walk::walk(folder_.get(), std::string(name, length), std::move(fd), sizer, sharing);
        }
        job_.add(sizer);
    }

    bool wanted() override { return job_.wanted(); }
    // The part's own names lie above any walk it runs: they are the larger share.
    bool share_outer() override { return hand_over_own(false); }
    bool take(int folder, std::string names) override { return job_.hand_over(folder, std::move(names)); }

private:
    bool hand_over_own(bool keep_one) {
        std::size_t cut = fs::walk::split_point(names_, cursor_, keep_one);
        if (cut == std::string::npos || !job_.hand_over(folder_.get(), names_.substr(cut))) return false;
        names_.resize(cut);
        return true;
    }

    Job& job_;
    files::Fd folder_;
    std::string names_;
    std::size_t cursor_ = 0;
};

// A part waiting in the pool; owns its folder's descriptor until it runs.
class Waiting {
public:
    Waiting(Job& job, files::Fd folder, std::string names)
        : job_(&job), folder_(std::move(folder)), names_(std::move(names)) {
        waiting.fetch_add(1, std::memory_order_relaxed);
    }
    Waiting(Waiting&& other) noexcept
        : job_(other.job_), folder_(std::move(other.folder_)), names_(std::move(other.names_)) {}
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
    Waiting& operator=(Waiting&&) = delete;
    ~Waiting() {
        if (folder_.valid()) waiting.fetch_sub(1, std::memory_order_relaxed);
    }

    void operator()() const {
        waiting.fetch_sub(1, std::memory_order_relaxed);
        Part(*job_, std::move(folder_), std::move(names_)).run();
    }

private:
    Job* job_;
    mutable files::Fd folder_;
    mutable std::string names_;
};

bool Job::hand_over(int folder, std::string names) {
    files::Fd copy(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!copy.valid()) return false;
    group->run(Waiting(*this, std::move(copy), std::move(names)));
    return true;
}

// The root's walk, on the calling thread.
struct Root final : fs::walk::Splitter {
    Job& job;
    explicit Root(Job& j) : job(j) {}
    bool wanted() override { return job.wanted(); }
    bool take(int folder, std::string names) override { return job.hand_over(folder, std::move(names)); }
};

}  // namespace

std::size_t size() { return pool().threads; }

namespace {

void walk_tree(Job& job, int base, std::string root_name, files::Fd root) {
    Pool& shared = pool();
    job.allowance = allowance(shared.threads);
    job.within = platform::file_system_of(root.get());
    job.waiting_target = static_cast<int>(shared.threads);
    shared.arena.execute([&] {
        tbb::task_group group;
        job.group = &group;
        fs::size::Sizer sizer = job.sizer();
        {
            Walking walking;
            Root splitter(job);
            const fs::walk::Sharing sharing{&splitter, &thread_buffer(),
                                           job.allowance.share ? job.allowance.per_walk : 0, &job.within};
            fs::walk::walk(base, std::move(root_name), std::move(root), sizer, sharing);
        }
        job.add(sizer);
        group.wait();
    });
}

}  // namespace

std::uint64_t size_of_tree(int base, std::string root_name, files::Fd root) {
    Job job;
    walk_tree(job, base, std::move(root_name), std::move(root));
    return job.total.load();
}

removable::Measured measure_tree(int base, std::string root_name, files::Fd root, const removable::User& user) {
    Job job;
    job.user = &user;
    walk_tree(job, base, std::move(root_name), std::move(root));
    return {job.total.load(), job.stays};
}

void for_ranges(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& part) {
    pool().arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, std::max<std::size_t>(grain, 1)),
                          [&](const tbb::blocked_range<std::size_t>& range) { part(range.begin(), range.end()); });
    });
}

namespace testing {
std::size_t peak_walks() { return static_cast<std::size_t>(peak.load()); }
void reset_peak() { peak.store(walking.load()); }
}  // namespace testing

}  // namespace fs::pool
