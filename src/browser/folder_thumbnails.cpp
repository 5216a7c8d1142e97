#include "browser/folder_thumbnails.h"

#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <vector>

#include "crypto/container.h"
#include "formats/registry.h"
#include "platform/native_path.h"
#include "state/browser_state.h"
#include "thumbnails/thumbnail_pool.h"

namespace telvarin::browser {
namespace {

using thumbnails::MadeThumbnail;
using Status = MadeThumbnail::Status;

bool isEncrypted(const QString& caption)
{
    const QByteArray name = platform::encodePath(caption);
    return crypto::IsEncryptedName(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
}

// Whether a reader knows the file's format; for an encrypted name, the format
// under the underscore. Other encrypted files (videos above all) are never
// deciphered for a thumbnail.
bool hasReader(const QString& caption)
{
    const QByteArray name = platform::encodePath(caption);
    const std::string plain = crypto::PlainName(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
    return formats::FileFormatList().FindExtension(formats::ExtensionOf(plain)) != nullptr;
}

QIcon drawLock()
{
    constexpr int side = 64;
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The shackle, then the body with its keyhole.
    p.setPen(QPen(QColor(90, 90, 100), 6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(18, 6, 28, 32), 0, 180 * 16);
    p.drawLine(QPointF(18, 22), QPointF(18, 30));
    p.drawLine(QPointF(46, 22), QPointF(46, 30));
    p.setPen(QPen(QColor(120, 90, 20), 2));
    p.setBrush(QColor(230, 180, 50));
    p.drawRoundedRect(QRectF(10, 28, 44, 32), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 50, 10));
    p.drawEllipse(QPointF(32, 40), 4.5, 4.5);
    p.drawRect(QRectF(30, 42, 4, 10));
    p.end();
    return QIcon(pm);
}

qint64 bytesOf(const QImage& image)
{
    return image.isNull() ? 0 : qint64(image.sizeInBytes());
}

} // namespace

QIcon FolderThumbnails::LockIcon()
{
    static const QIcon icon = drawLock();
    return icon;
}

FolderThumbnails::FolderThumbnails(const BrowserState& state, FileListModel& model, ThumbnailPorts& ports,
                                   ThumbnailSettings settings, QObject* parent)
    : QObject(parent), state_(state), model_(model), ports_(ports), settings_(std::move(settings))
{
    if (!settings_.cache.root.isEmpty()) cache_ = std::make_unique<thumbnails::ThumbnailCache>(settings_.cache);
    const thumbnails::ThumbnailCache* cache = cache_.get();
    const formats::ColourStage* colour = settings_.colour;
    pool_ = std::make_unique<thumbnails::ThumbnailPool>(
        [cache, colour](const thumbnails::ThumbnailJob& job, const std::function<bool()>& cancelled) {
            return thumbnails::MakeThumbnail(job, thumbnails::MakerContext{cache, colour, cancelled});
        },
        settings_.workers);
    connect(pool_.get(), &thumbnails::ThumbnailPool::made, this, &FolderThumbnails::onMade);
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        rowsDirty_ = true;
        onListed();
    });
    connect(&model_, &QAbstractItemModel::layoutChanged, this, [this] { rowsDirty_ = true; });
    connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] { rowsDirty_ = true; });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { rowsDirty_ = true; });
    connect(&model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // A caption changed (rename, encryption): rows are found by caption.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole)) rowsDirty_ = true;
            });
    listedFolder_ = state_.currentFolder;
}

FolderThumbnails::~FolderThumbnails()
{
    model_.setRowPictures(nullptr);
}

void FolderThumbnails::SetActive(bool on)
{
    if (active_ == on) return;
    active_ = on;
    model_.setRowPictures(on ? this : nullptr);
    if (!on) {
        pool_->Schedule({});
        first_ = last_ = -1;
    }
}

void FolderThumbnails::SetDrawnSide(int devicePixels)
{
    const thumbnails::ThumbnailSize size = thumbnails::SizeFor(devicePixels);
    if (size == size_) return;
    size_ = size;
    // Pictures of the other size are of no use any more.
    pool_->Abandon();
    held_.clear();
    heldBytes_ = 0;
    model_.allPicturesChanged();
    reschedule();
}

void FolderThumbnails::SetVisibleRows(int first, int last)
{
    const int count = model_.count();
    first = std::clamp(first, -1, count - 1);
    last = std::clamp(last, -1, count - 1);
    if (first < 0 || last < first) first = last = -1;
    if (first == first_ && last == last_) return;
    first_ = first;
    last_ = last;
    reschedule();
}

QString FolderThumbnails::pathOf(const FileListEntry& entry) const
{
    return state_.currentFolder + entry.caption;
}

bool FolderThumbnails::wanted(const FileListEntry& entry) const
{
    return entry.kind == EntryKind::File && hasReader(entry.caption);
}

QVariant FolderThumbnails::decoration(const FileListEntry& entry, const QIcon& typeIcon) const
{
    const QVariant type = typeIcon.isNull() ? QVariant() : QVariant(typeIcon);
    if (!wanted(entry)) return type;
    const bool encrypted = isEncrypted(entry.caption);
    if (encrypted) {
        checkPassword();
        if (passwordUsed_.empty()) return QVariant(LockIcon());
    }
    const auto it = held_.constFind(pathOf(entry));
    if (it == held_.constEnd()) return type;
    it->lastUse = ++useClock_;
    switch (it->status) {
    case Status::Ok: return QVariant(it->icon);
    case Status::Locked: return QVariant(LockIcon());
    default: return type;
    }
}

void FolderThumbnails::checkPassword() const
{
    if (ports_.rememberedPassword() == passwordUsed_ || passwordCheckPosted_) return;
    // Not from inside the drawing of a row: the change is taken over once the
    // event loop turns.
    passwordCheckPosted_ = true;
    auto* self = const_cast<FolderThumbnails*>(this);
    QMetaObject::invokeMethod(
        self,
        [self] {
            self->passwordCheckPosted_ = false;
            const crypto::Password now = self->ports_.rememberedPassword();
            if (now == self->passwordUsed_) return;
            self->passwordUsed_ = now;
            self->purgeEncrypted();
            self->model_.allPicturesChanged();
            self->reschedule();
        },
        Qt::QueuedConnection);
}

void FolderThumbnails::purgeEncrypted()
{
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->encrypted) {
            heldBytes_ -= it->bytes;
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

void FolderThumbnails::onListed()
{
    if (state_.currentFolder != listedFolder_) {
        // Another folder: whatever is still being made for the old one is dropped.
        listedFolder_ = state_.currentFolder;
        pool_->Abandon();
    } else {
        for (Held& h : held_) h.verify = true;
    }
    first_ = last_ = -1;
}

std::optional<MadeThumbnail::Status> FolderThumbnails::StatusOf(const QString& path) const
{
    const auto it = held_.constFind(path);
    if (it == held_.constEnd()) return std::nullopt;
    return it->status;
}

qint64 FolderThumbnails::Budget() const
{
    // Room for the rows on screen and a screen either side, at the size's
    // largest picture, whatever the least budget says.
    const qint64 side = thumbnails::Pixels(size_);
    const qint64 onScreen = first_ < 0 ? 0 : qint64(last_ - first_ + 1);
    return std::max(settings_.memoryBytes, 3 * onScreen * side * side * 4);
}

void FolderThumbnails::reschedule()
{
    if (!active_ || first_ < 0) {
        pool_->Schedule({});
        return;
    }
    checkPassword();
    const int count = model_.count();
    const int span = last_ - first_ + 1;
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(3 * span));
    for (int r = first_; r <= last_; ++r) rows.push_back(r);
    for (int r = last_ + 1; r < std::min(count, last_ + 1 + span); ++r) rows.push_back(r);
    for (int r = first_ - 1; r >= std::max(0, first_ - span); --r) rows.push_back(r);

    std::vector<thumbnails::ThumbnailJob> jobs;
    for (const int row : rows) {
        const FileListEntry& e = model_.entry(row);
        if (!wanted(e)) continue;
        const QString path = pathOf(e);
        const bool encrypted = isEncrypted(e.caption);
        auto it = held_.find(path);
        if (it != held_.end()) {
            it->lastUse = ++useClock_;
            if (!it->verify) continue;
            // After a re-listing: kept while the file is as it was made.
            it->verify = false;
            const auto now = thumbnails::StateOf(path);
            if (encrypted || (now && *now == it->state)) continue;
            heldBytes_ -= it->bytes;
            held_.erase(it);
        }
        if (encrypted && passwordUsed_.empty()) continue;  // the lock needs no work
        thumbnails::ThumbnailJob job;
        job.path = path;
        job.size = size_;
        if (encrypted) job.password = passwordUsed_;
        jobs.push_back(std::move(job));
    }
    pool_->Schedule(std::move(jobs));
}

void FolderThumbnails::onMade(const thumbnails::ThumbnailJob& job, const MadeThumbnail& result)
{
    if (job.size != size_ || !job.path.startsWith(state_.currentFolder)) return;
    const QString caption = job.path.mid(state_.currentFolder.size());
    const bool encrypted = isEncrypted(caption);
    // Made with a password that is no longer the remembered one: dropped.
    if (encrypted && !(job.password == passwordUsed_)) return;
    Held h;
    h.status = result.status;
    h.encrypted = encrypted;
    if (result.status == Status::Ok) {
        h.icon = QIcon(QPixmap::fromImage(result.image));
        h.bytes = bytesOf(result.image);
    }
    if (!encrypted) {
        if (const auto state = thumbnails::StateOf(job.path)) h.state = *state;
    }
    h.lastUse = ++useClock_;
    if (const auto old = held_.constFind(job.path); old != held_.constEnd()) heldBytes_ -= old->bytes;
    held_.insert(job.path, h);
    heldBytes_ += h.bytes;
    evict();
    const int row = rowOf(caption);
    if (row >= 0) model_.pictureChanged(row);
    emit pictureArrived(job.path);
}

void FolderThumbnails::evict()
{
    const qint64 budget = Budget();
    if (heldBytes_ <= budget) return;
    // The rows on screen stay; of the others, the least recently shown leave
    // until a tenth of the budget is free, so that eviction is not run for
    // every thumbnail that arrives.
    QSet<QString> onScreen;
    for (int r = std::max(0, first_); r >= 0 && r <= last_ && r < model_.count(); ++r)
        onScreen.insert(pathOf(model_.entry(r)));
    std::vector<std::pair<std::uint64_t, QString>> candidates;
    for (auto it = held_.cbegin(); it != held_.cend(); ++it)
        if (it->bytes > 0 && !onScreen.contains(it.key())) candidates.emplace_back(it->lastUse, it.key());
    std::sort(candidates.begin(), candidates.end());
    const qint64 target = budget - budget / 10;
    for (const auto& [use, path] : candidates) {
        if (heldBytes_ <= target) break;
        const auto it = held_.find(path);
        heldBytes_ -= it->bytes;
        held_.erase(it);
    }
}

int FolderThumbnails::rowOf(const QString& caption)
{
    if (rowsDirty_) {
        rowOfCaption_.clear();
        rowOfCaption_.reserve(model_.count());
        // The first row of a name (the joined view may list a name twice).
        for (int r = model_.count() - 1; r >= 0; --r) rowOfCaption_.insert(model_.caption(r), r);
        rowsDirty_ = false;
    }
    return rowOfCaption_.value(caption, -1);
}

} // namespace telvarin::browser
