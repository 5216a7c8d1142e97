#include "browser/date_reader.h"

#include "metadata/date_taken.h"

namespace telvarin::browser {
namespace {

constexpr int kReadingThreads = 2;

} // namespace

std::vector<std::int64_t> ReadDatesIn(const std::vector<std::string>& folders, const std::vector<std::string>& names,
                                      metadata::DateCache& cache, bool cacheOnly,
                                      const std::atomic<bool>* cancelled) {
    std::vector<std::int64_t> dates(names.size(), metadata::kNoDate);
    std::vector<std::size_t> missing(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) missing[i] = i;
    for (const std::string& folder : folders) {
        if (missing.empty()) break;
        std::vector<std::string> wanted;
        wanted.reserve(missing.size());
        for (const std::size_t i : missing) wanted.push_back(names[i]);
        const std::vector<metadata::DateKey> found = metadata::ReadDateKeys(
            folder, wanted, {.threads = kReadingThreads, .cache = &cache, .cacheOnly = cacheOnly, .cancelled = cancelled});
        std::vector<std::size_t> still;
        for (std::size_t k = 0; k < missing.size(); ++k) {
            if (found[k] != metadata::kNoDate) dates[missing[k]] = found[k];
            else still.push_back(missing[k]);
        }
        missing = std::move(still);
    }
    return dates;
}

DateReader::DateReader(metadata::DateCache& cache, QObject* parent) : QObject(parent), cache_(cache) {}

DateReader::~DateReader() {
    cancel();
}

void DateReader::cancel() {
    ++ticket_;  // a result already on its way is dropped
    busy_ = false;
    if (cancelled_) cancelled_->store(true);
    if (thread_.joinable()) thread_.join();
    cancelled_.reset();
}

void DateReader::start(std::vector<std::string> folders, std::vector<std::string> names, Done done) {
    cancel();
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    busy_ = true;
    const std::uint64_t ticket = ticket_;
    thread_ = std::thread([this, ticket, flag = cancelled_, folders = std::move(folders), names = std::move(names),
                           done = std::move(done)]() mutable {
        std::vector<std::int64_t> dates = ReadDatesIn(folders, names, cache_, false, flag.get());
        if (flag->load()) return;
        QMetaObject::invokeMethod(
            this,
            [this, ticket, names = std::move(names), dates = std::move(dates), done = std::move(done)] {
                if (ticket != ticket_) return;
                busy_ = false;
                done(names, dates);
            },
            Qt::QueuedConnection);
    });
}

} // namespace telvarin::browser
