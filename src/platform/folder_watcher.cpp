#include "platform/folder_watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/native_path.h"

namespace telvarin::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Names, sizes and writes. Not IN_ATTRIB: a change of permissions (the
// read-only mark the viewer itself sets) or of owner changes nothing listed
// or shown, and a re-listing for it would open the picture again, losing its
// zoom and pan, and restart a video.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

std::atomic<bool> g_limitReported{false};

} // namespace

struct FolderWatcher::Impl {
    std::string root;  // the folder's bytes, without a trailing "/"
    std::function<void()> changed;
    int inotifyFd = -1;
    int stopFd = -1;
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::atomic<int> count{0};
    std::unordered_map<int, std::string> paths;  // watch descriptor to folder
    std::thread thread;

    void run();
    // Watches `folder` and every folder below it (not following links).
    void watchTree(const std::string& folder);
    void reportLimit() {
        if (!g_limitReported.exchange(true))
            std::fprintf(stderr,
                         "telvarin: the system's limit of watched folders is reached; changes in some "
                         "sub-folders will not refresh the list (fs.inotify.max_user_watches)\n");
    }
};

void FolderWatcher::Impl::watchTree(const std::string& folder) {
    std::vector<std::string> pending{folder};
    while (!pending.empty() && !stop.load()) {
        const std::string dir = std::move(pending.back());
        pending.pop_back();
        const int wd = inotify_add_watch(inotifyFd, dir.c_str(), kWatchMask);
        if (wd < 0) {
            if (errno == ENOSPC) {
                reportLimit();
                return;
            }
            continue;  // gone already, or no access: nothing to watch there
        }
        if (paths.emplace(wd, dir).second) count.fetch_add(1);
        DIR* d = ::opendir(dir.c_str());
        if (!d) continue;
        while (const dirent* e = ::readdir(d)) {
            const std::string_view name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = dir + '/' + std::string(name);
            bool isDir = e->d_type == DT_DIR;
            if (e->d_type == DT_UNKNOWN) {
                struct stat st {};
                isDir = ::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            }
            if (isDir) pending.push_back(child);
        }
        ::closedir(d);
    }
}

void FolderWatcher::Impl::run() {
    watchTree(root);
    ready.store(true);
    if (paths.empty()) return;  // the folder cannot be watched: the list is not refreshed on changes

    alignas(inotify_event) char buf[65536];
    bool burst = false;  // changes seen and not told yet
    Clock::time_point firstChange{}, lastChange{};
    while (!stop.load()) {
        int timeout = -1;
        if (burst) {
            const auto now = Clock::now();
            const auto quietEnd = lastChange + std::chrono::milliseconds(kWatchQuietMs);
            const auto latest = firstChange + std::chrono::milliseconds(kWatchMaxDelayMs);
            const auto due = std::min(quietEnd, latest);
            timeout = due <= now ? 0 : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) + 1;
        }
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
        const int rc = ::poll(fds, 2, timeout);
        if (rc < 0 && errno != EINTR) return;
        if (stop.load() || fds[0].revents != 0) return;
        if (rc > 0 && fds[1].revents != 0) {
            const ssize_t n = ::read(inotifyFd, buf, sizeof buf);
            for (ssize_t off = 0; n > 0 && off < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
                off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                if (ev->mask & IN_IGNORED) {
                    if (paths.erase(ev->wd) > 0) count.fetch_sub(1);
                    continue;
                }
                // A folder that appears is watched with everything already in it.
                if ((ev->mask & (IN_CREATE | IN_MOVED_TO)) && (ev->mask & IN_ISDIR) && ev->len > 0) {
                    const auto it = paths.find(ev->wd);
                    if (it != paths.end()) watchTree(it->second + '/' + ev->name);
                }
                const auto now = Clock::now();
                if (!burst) firstChange = now;
                burst = true;
                lastChange = now;
            }
            continue;
        }
        // Quiet long enough, or the burst has gone on long enough: tell.
        if (burst) {
            const auto now = Clock::now();
            if (now - lastChange >= std::chrono::milliseconds(kWatchQuietMs) ||
                now - firstChange >= std::chrono::milliseconds(kWatchMaxDelayMs)) {
                burst = false;
                changed();
            }
        }
    }
}

FolderWatcher::FolderWatcher(const QString& folder, std::function<void()> changed)
    : folder_(folder), d_(std::make_unique<Impl>()) {
    QByteArray root = encodePath(folder);
    while (root.size() > 1 && root.endsWith('/')) root.chop(1);
    d_->root = root.toStdString();
    d_->changed = std::move(changed);
    d_->inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    d_->stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d_->inotifyFd < 0 || d_->stopFd < 0) {
        if (d_->inotifyFd < 0 && (errno == EMFILE || errno == ENOSPC)) d_->reportLimit();
        d_->ready.store(true);
        return;
    }
    d_->thread = std::thread([impl = d_.get()] { impl->run(); });
}

FolderWatcher::~FolderWatcher() {
    StopWatcher();
    if (d_->thread.joinable()) d_->thread.join();
    if (d_->inotifyFd >= 0) ::close(d_->inotifyFd);
    if (d_->stopFd >= 0) ::close(d_->stopFd);
}

void FolderWatcher::StopWatcher() {
    d_->stop.store(true);
    if (d_->stopFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(d_->stopFd, &one, sizeof one);
    }
}

int FolderWatcher::watchCount() const {
    return d_->count.load();
}

bool FolderWatcher::ready() const {
    return d_->ready.load();
}

} // namespace telvarin::platform
