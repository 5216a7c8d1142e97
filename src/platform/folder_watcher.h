#pragma once
// TWatcherThread: watches a folder and its whole sub-tree with inotify, on a
// thread of its own, and calls `changed` there once per burst of changes:
// names created, deleted or renamed, sizes and contents written, in the folder
// or in any folder below it (folders created later are watched as they
// appear). A change of permissions, owner or time stamps alone is no change.
//
// A burst is merged: `changed` comes once the folder has been quiet for
// kWatchQuietMs, or kWatchMaxDelayMs after the first change of a burst that
// goes on, so a copy of thousands of files gives a few re-listings, and the
// last one comes after the last change.
//
// Where the kernel's limit of watches is reached, the folders that could be
// watched are, and that is said once per process on standard error.
//
// Thread: construct, stop and destroy on one thread; `changed` runs on the
// watcher's thread and must only post (a Qt event, for example).

#include <QString>

#include <functional>
#include <memory>

namespace telvarin::platform {

inline constexpr int kWatchQuietMs = 150;
inline constexpr int kWatchMaxDelayMs = 1000;

class FolderWatcher {
public:
    // Starts watching `folder` (the watches are set up on the watcher's thread).
    FolderWatcher(const QString& folder, std::function<void()> changed);
    // Stops the thread and waits for it (at most one loop turn).
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    const QString& folder() const { return folder_; }
    // Sets the stop flag and wakes the thread; the destructor waits for it.
    void StopWatcher();

    // How many folders are watched (for tests); valid once `ready` is true.
    int watchCount() const;
    bool ready() const;

private:
    struct Impl;
    QString folder_;
    std::unique_ptr<Impl> d_;
};

} // namespace telvarin::platform
