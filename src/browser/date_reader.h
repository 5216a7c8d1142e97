#pragma once
// The dates taken of a folder's files (metadata/date_taken.h), read for the
// list's date order: at once for a small folder, on a thread of its own for
// a large one, so that the list shows without waiting and is put in date
// order when the dates are in.
//
// Thread: the object lives on the user-interface thread; the reading runs on
// its own thread and hands the result back through the event loop.

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace telvarin::metadata {
class DateCache;
}

namespace telvarin::browser {

// Folders with at most this many files are dated before the list is shown
// (about 10 ms of reading); larger ones in the background.
inline constexpr std::size_t kDatesReadAtOnce = 1000;

// The date key of each of `names`, looked for in `folders` in turn (bytes of
// the paths, each ending in "/"): a name that none of them holds gets 0. Two
// threads read, through `cache` (metadata/date_cache.h); with `cacheOnly` a
// photo the cache lacks is not read and gets metadata::kNotCached.
// `cancelled` stops them early.
std::vector<std::int64_t> ReadDatesIn(const std::vector<std::string>& folders, const std::vector<std::string>& names,
                                      metadata::DateCache& cache, bool cacheOnly = false,
                                      const std::atomic<bool>* cancelled = nullptr);

class DateReader final : public QObject {
    Q_OBJECT
public:
    // Runs on the reader's own thread (through the event loop) with the names
    // given to start and their dates, unless cancelled before.
    using Done = std::function<void(const std::vector<std::string>& names, const std::vector<std::int64_t>& dates)>;

    // `cache` outlives the reader.
    explicit DateReader(metadata::DateCache& cache, QObject* parent = nullptr);
    ~DateReader() override;  // cancels and waits for the thread

    // Starts reading; a reading under way is cancelled first.
    void start(std::vector<std::string> folders, std::vector<std::string> names, Done done);
    // Stops the reading under way (waiting for its thread); its result never comes.
    void cancel();
    bool busy() const { return busy_; }

private:
    metadata::DateCache& cache_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::uint64_t ticket_ = 0;
    bool busy_ = false;
};

} // namespace telvarin::browser
