#include "viewer/opening.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

#include "browser/listing.h"
#include "browser/paths.h"
#include "crypto/container.h"
#include "formats/animation.h"
#include "platform/media_player.h"
#include "platform/native_path.h"
#include "state/browser_state.h"
#include "state/crypto_state.h"
#include "state/view_state.h"
#include "text/cp1252.h"
#include "viewer/animation_player.h"
#include "viewer/geometry.h"
#include "viewer/picture_worker.h"
#include "viewer/tiles.h"

namespace telvarin::viewer {
namespace {

bool isEncryptedName(const QString& name) {
    return crypto::IsEncryptedName(platform::encodePath(name).toStdString());
}

// The tiles of a zoomed large picture kept decoded.
constexpr std::uint64_t kTileCacheBytes = std::uint64_t(96) << 20;

} // namespace

bool IsVideoName(const QString& name) {
    QString ext = browser::UpperAsciiLetters(browser::ExtensionOf(name));
    if (ext.size() >= 2 && ext.endsWith(u'_')) ext.chop(1);
    static const char* const kVideo[] = {".MPG", ".MP4", ".MPEG", ".MPE", ".MOV", ".WMV", ".ASF", ".AVI", ".MP3"};
    for (const char* v : kVideo)
        if (ext == QLatin1String(v)) return true;
    return false;
}

QString FileSizeTextForBytes(qint64 size, const QLocale& locale) {
    QString number;
    // Thousands are always grouped, with the locale's separators (the C
    // locale would leave them out).
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    if (size > 1048576) number = grouped.toString(static_cast<double>(size) / 1048576.0, 'f', 2) + u'M';
    else if (size > 1024) number = QString::number(size / 1024) + u'k';
    return QStringLiteral("(Size=") + number + u')';
}

QString FileSizeText(const QString& path, const QLocale& locale) {
    struct stat st {};
    if (::stat(platform::encodePath(path).constData(), &st) != 0) return {};
    return FileSizeTextForBytes(st.st_size, locale);
}

QString FailureText(LoadFailure failure) {
    const char* words = nullptr;
    switch (failure) {
    case LoadFailure::UnknownFormat: words = QT_TRANSLATE_NOOP("viewer", " - Formato desconocido"); break;
    case LoadFailure::Damaged: words = QT_TRANSLATE_NOOP("viewer", " - Archivo dañado"); break;
    case LoadFailure::TooLarge: words = QT_TRANSLATE_NOOP("viewer", " - Demasiado grande para mostrar"); break;
    case LoadFailure::WrongPassword: words = QT_TRANSLATE_NOOP("viewer", " - Password incorrecto"); break;
    case LoadFailure::Unreadable: words = QT_TRANSLATE_NOOP("viewer", " - No se pudo leer el archivo"); break;
    case LoadFailure::None:
    case LoadFailure::Cancelled: break;
    }
    return words ? QCoreApplication::translate("viewer", words) : QString();
}

PictureOpener::PictureOpener(BrowserState& browser, ViewState& view, CryptoState& crypto,
                             browser::FolderBrowser& list, PicturePorts& ports, QObject* parent,
                             std::shared_ptr<PictureWorker> worker)
    : QObject(parent), browserState_(browser), view_(view), crypto_(crypto), list_(list), ports_(ports),
      worker_(worker ? std::move(worker) : std::make_shared<PictureWorker>()),
      tiles_(std::make_unique<TileCache>(kTileCacheBytes)) {
    worker_->setDone([this](std::uint64_t ticket) { emit workerDone(ticket); });
    animation_ = std::make_unique<AnimationPlayer>([this](const QImage& frame) { ports_.setPicture(frame); });
    connect(this, &PictureOpener::workerDone, this, &PictureOpener::onWorkerDone, Qt::QueuedConnection);
    waitTimer_.setSingleShot(true);
    waitTimer_.setInterval(kWaitIndicatorMs);
    connect(&waitTimer_, &QTimer::timeout, this, [this] { setWaiting(true); });
}

PictureOpener::~PictureOpener() {
    // Nothing may post to this object once it goes: the running decodes are
    // stopped and waited for (the threads may outlive it when shared).
    worker_->setDone({});
    worker_->cancelAll();
    worker_->waitIdle();
}

PictureLook PictureOpener::look() const {
    return {view_.orientByExif, view_.colourManagement ? colourStage_ : nullptr};
}

void PictureOpener::SetStatus(const QString& text, bool append) {
    ports_.setStatusText(append ? ports_.statusText() + text : text);
}

void PictureOpener::RefreshLockIcon() {
    const int row = list_.selectedRow();
    ports_.setLockIcon(row >= 0 && isEncryptedName(list_.model()->caption(row)));
}

void PictureOpener::lvArchivosSelectItem(int row, bool selected) {
    // Whichever entry gains the selection, the one that had it lost it: its
    // video stops and leaves the player now. Opening the new entry may wait
    // (the selection's settle, a password prompt) or open nothing at all (a
    // prompt escaped, a walk with the selection locked), and the old video
    // must not play on meanwhile.
    if (view_.contentKind == ContentKind::Video && player_ && !player_->url().isEmpty()) {
        player_->stop();
        player_->setUrl(QString());
    }
    if (!selected || browserState_.selectionLocked) return;
    ++openings_;
    walkStep_ = row < lastRow_ ? -1 : 1;
    lastRow_ = row;
    RefreshLockIcon();
    keep_ = keptView();
    view_.fitOverride = false;
    if (IsVideoName(list_.model()->caption(row))) {
        dropCurrent();
        ports_.openVideo();
    } else {
        OpenPicture();
    }
}

QSize PictureOpener::viewArea() const {
    if (view_.fullScreen) return ports_.screenSize();
    const QSize area = ports_.areaSize();
    return QSize(area.width(), area.height() - ports_.statusBarHeight());
}

std::optional<KeptView> PictureOpener::keptView() const {
    if (!view_.keepZoom || view_.contentKind != ContentKind::Picture || !current_ || current_->natural.isEmpty())
        return std::nullopt;
    const QRect bounds = ports_.pictureBounds();
    const QSize fitted = fittedTarget(current_->natural);
    const QPoint fittedAt = view_.fullScreen ? CentreOnScreen(fitted, ports_.screenSize()) : QPoint(0, 0);
    if (bounds == QRect(fittedAt, fitted)) return std::nullopt;
    return ViewOf(bounds, current_->natural, viewArea());
}

QSize PictureOpener::drawnSize(QSize natural, const std::optional<KeptView>& keep) const {
    return keep ? BoundsFor(*keep, natural, viewArea()).size() : fittedTarget(natural);
}

QSize PictureOpener::fittedTarget(QSize natural) const {
    if (natural.isEmpty()) return {};
    return FitPicture(natural, viewArea(), view_.autoAjustar, view_.fitOverride).size;
}

QSize PictureOpener::onScreen(QSize drawn) const {
    const double dpr = ports_.devicePixelRatio();
    if (dpr <= 1.0) return drawn;
    return QSize(int(std::ceil(drawn.width() * dpr)), int(std::ceil(drawn.height() * dpr)));
}

LoadRequest PictureOpener::requestFor(const QString& path, bool encrypted, const crypto::Password& password,
                                      bool fitOverride, const std::optional<KeptView>& keep) const {
    LoadRequest request;
    request.path = path;
    request.look = look();
    request.encrypted = encrypted;
    if (encrypted) request.password = password;
    const QSize area = viewArea();
    const bool autoAjustar = view_.autoAjustar;
    const double dpr = std::max(1.0, ports_.devicePixelRatio());
    request.target = [area, autoAjustar, fitOverride, dpr, keep](QSize natural) {
        if (natural.isEmpty()) return QSize();
        const QSize drawn =
            keep ? BoundsFor(*keep, natural, area).size() : FitPicture(natural, area, autoAjustar, fitOverride).size;
        return QSize(int(std::ceil(drawn.width() * dpr)), int(std::ceil(drawn.height() * dpr)));
    };
    return request;
}

void PictureOpener::setWaiting(bool waiting) {
    if (!waiting) waitTimer_.stop();
    if (waiting == waiting_) return;
    waiting_ = waiting;
    ports_.setDecodeWaiting(waiting);
}

void PictureOpener::cancelOpening() {
    if (opening_.ticket != 0) worker_->cancel(opening_.ticket);
    opening_ = {};
    setWaiting(false);
}

void PictureOpener::clearTiles() {
    for (const TileJob& j : tileJobs_) worker_->cancel(j.ticket);
    tileJobs_.clear();
    tiles_->clear();
    ports_.setPictureTiles(QSize(), {});
}

void PictureOpener::dropSeekIndex() {
    if (indexJob_.ticket != 0) worker_->cancel(indexJob_.ticket);
    indexJob_ = {};
    seekIndex_.reset();
    indexedStamp_ = {};
}

void PictureOpener::requestSeekIndex() {
    if (!current_) return;
    // A re-fit or a new area opens the same file again: its index (or the
    // job making it) stays. One of another file, or of this one before it
    // changed, goes.
    if (indexJob_.path != currentPath_ || indexedStamp_ != current_->stamp) dropSeekIndex();
    if (!ShownByTiles(current_->natural) || seekIndex_ || indexJob_.ticket != 0 || passwordGone_) return;
    const auto bytes = current_->bytes ? current_->bytes : current_->jpeg;
    if (!bytes) return;  // read in pieces: its format seeks by itself
    LoadRequest request;
    request.path = currentPath_;
    request.encrypted = !currentPassword_.empty();
    request.bytes = bytes;
    request.indexOnly = true;
    indexJob_ = {0, currentPath_, currentPassword_, request.encrypted, QSize(), std::nullopt, current_->look};
    indexJob_.ticket = worker_->submit(std::move(request), PictureWorker::Priority::Tile);
    indexedStamp_ = current_->stamp;
}

void PictureOpener::dropCurrent() {
    animation_->stop();
    statusTail_.clear();
    current_.reset();
    currentPath_.clear();
    currentPassword_.Clear();
    statusBase_.clear();
    cancelOpening();
    if (full_.ticket != 0) worker_->cancel(full_.ticket);
    full_ = {};
    clearTiles();
    dropSeekIndex();
}

std::optional<LoadedPicture> PictureOpener::takeKept(const QString& path, const FileStamp& stamp, bool encrypted,
                                                     const std::optional<KeptView>& keep) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->path != path) continue;
        std::optional<LoadedPicture> out;
        if (it->picture.stamp == stamp && it->picture.look == look() &&
            (!encrypted || it->password == crypto_.folderPassword) &&
            it->picture.covers(onScreen(drawnSize(it->picture.natural, keep))))
            out = std::move(it->picture);
        kept_.erase(it);  // changed, or not enough: read again
        return out;
    }
    return std::nullopt;
}

void PictureOpener::keepNeighbour(Kept kept) {
    if (!kept.picture.ok() || ShownByTiles(kept.picture.natural) || kept.picture.region.isValid()) return;
    kept.used = ++useClock_;
    std::erase_if(kept_, [&](const Kept& k) { return k.path == kept.path; });
    kept_.push_back(std::move(kept));
    // Over the budget: the least recently used go first.
    auto bytes = [this] {
        qint64 sum = 0;
        for (const Kept& k : kept_) sum += k.picture.image.sizeInBytes();
        return sum;
    };
    while (!kept_.empty() && (int(kept_.size()) > kKeptPictures || bytes() > kKeptBytes)) {
        const auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                             [](const Kept& a, const Kept& b) { return a.used < b.used; });
        kept_.erase(oldest);
    }
}

QStringList PictureOpener::aheadPaths() const {
    QStringList out;
    for (const Job& j : ahead_) out << j.path;
    return out;
}

QStringList PictureOpener::keptPaths() const {
    QStringList out;
    for (const Kept& k : kept_) out << k.path;
    return out;
}

void PictureOpener::OpenPicture() {
    animation_->stop();
    view_.contentKind = ContentKind::Picture;
    ports_.hidePlayerPanel();
    if (player_ && !player_->url().isEmpty()) {
        player_->stop();
        player_->setUrl(QString());
    }
    SetStatus(tr("Imagen "), false);
    statusBase_.clear();
    statusTail_.clear();
    ports_.setPictureEnabled(false);
    ports_.setPicture(QImage());
    clearTiles();
    if (full_.ticket != 0) worker_->cancel(full_.ticket);
    full_ = {};
    Job previous = std::move(opening_);
    opening_ = {};
    // A kept zoom serves the first opening after the selection only.
    const std::optional<KeptView> keep = std::exchange(keep_, std::nullopt);

    const int row = list_.selectedRow();
    if (row >= 0 && list_.model()->entry(row).kind == browser::EntryKind::File) {
        const QString path = browserState_.currentFolder + list_.model()->caption(row);
        const bool encrypted = isEncryptedName(list_.model()->caption(row));
        if (encrypted && (crypto_.passwordRefused || !ports_.askDecryptPassword())) {
            if (previous.ticket != 0) worker_->cancel(previous.ticket);
            setWaiting(false);
            ports_.setPictureEnabled(true);
            return;
        }
        const crypto::Password password = encrypted ? crypto_.folderPassword : crypto::Password();
        const FileStamp stamp = StampOf(path);
        // The decode shown may serve again: same file, unchanged, same
        // password, and enough pixels for the size it is drawn at now (or, for
        // a new area, until the worker brings enough).
        std::optional<LoadedPicture> picture;
        if (current_ && currentPath_ == path && current_->stamp == stamp && current_->look == look() &&
            (!encrypted || currentPassword_ == password) &&
            (standIn_ || current_->covers(onScreen(drawnSize(current_->natural, keep)))))
            picture = std::move(current_);
        // Or a neighbour decoded ahead.
        if (!picture) picture = takeKept(path, stamp, encrypted, keep);
        // The picture that was on screen becomes a neighbour.
        if (current_ && currentPath_ != path) keepNeighbour({currentPath_, currentPassword_, std::move(*current_), 0});
        current_.reset();
        currentPath_ = path;
        currentPassword_ = password;
        passwordGone_ = false;
        if (picture) {
            if (previous.ticket != 0) worker_->cancel(previous.ticket);
            setWaiting(false);
            finishOpening(std::move(*picture), keep);
            return;
        }
        // Being decoded already: by the opening before (a re-fit while it
        // runs), or ahead.
        std::uint64_t ticket = 0;
        if (previous.ticket != 0 && previous.path == path && previous.password == password && previous.look == look())
            ticket = previous.ticket;
        else if (previous.ticket != 0) worker_->cancel(previous.ticket);
        if (ticket == 0) {
            for (auto it = ahead_.begin(); it != ahead_.end(); ++it) {
                if (it->path != path || it->password != password) continue;
                if (!view_.fitOverride && it->look == look() && worker_->raise(it->ticket, PictureWorker::Priority::Shown)) ticket = it->ticket;
                else
                    worker_->cancel(it->ticket);
                ahead_.erase(it);
                break;
            }
        }
        if (ticket != 0) {
            // Finished already (its news may still be on its way): shown now.
            if (std::optional<LoadedPicture> done = worker_->take(ticket, false)) {
                setWaiting(false);
                finishOpening(std::move(*done), keep);
                return;
            }
        } else {
            ticket = worker_->submit(requestFor(path, encrypted, password, view_.fitOverride, keep),
                                     PictureWorker::Priority::Shown);
        }
        opening_ = {ticket, path, password, encrypted, viewArea(), keep, look()};
        if (!waiting_) waitTimer_.start();
        // Its neighbours are asked for now: the worker reads them the moment
        // this picture is decoded, without waiting for the user-interface
        // thread (at the start, still building the window).
        readAhead(row);
        return;  // the picture stays disabled until it arrives
    }
    if (previous.ticket != 0) worker_->cancel(previous.ticket);
    setWaiting(false);
    ports_.setPictureEnabled(true);
    ports_.refreshEncryptionHint();
}

void PictureOpener::completeOpening() {
    if (opening_.ticket == 0) return;
    const std::uint64_t ticket = opening_.ticket;
    std::optional<LoadedPicture> picture = worker_->take(ticket, true);
    const std::optional<KeptView> keep = opening_.keep;
    opening_ = {};
    setWaiting(false);
    if (picture) finishOpening(std::move(*picture), keep);
}

void PictureOpener::adoptEarlyDecode(std::uint64_t ticket, const QString& path, QSize area, const PictureLook& look) {
    if (ticket != 0) ahead_.push_back({ticket, path, {}, false, area, std::nullopt, look, true});
}

void PictureOpener::finishOpening(LoadedPicture picture, const std::optional<KeptView>& keep) {
    const bool encrypted = !currentPassword_.empty();
    if (encrypted) {
        crypto_.fileDescription = QString::fromStdString(text::fromCp1252(picture.description));
        crypto_.wrongPassword = picture.status == LoadedPicture::Status::WrongPassword;
    }
    if (!picture.ok()) {
        fail(picture.failure);
    } else {
        // An animation is fitted by its canvas, which its first frame alone
        // may not fill.
        std::unique_ptr<formats::AnimationDecoder> animation = openAnimation(picture);
        if (animation) {
            const formats::PictureSize canvas = animation->ShownSize();
            picture.natural = QSize(int(canvas.width), int(canvas.height));
        }
        statusTail_ = animation ? tr(" (%1 fotogramas)").arg(animation->FrameCount()) : QString();
        const QSize natural = picture.natural;
        if (!view_.fullScreen) ports_.setPictureBounds(QRect(QPoint(0, 0), natural));
        statusBase_ = tr("Imagen ") + QStringLiteral("(%1x%2) ").arg(natural.width()).arg(natural.height()) +
                      FileSizeText(currentPath_, QLocale());
        SetStatus(statusBase_, false);
        ports_.setPicture(picture.image);
        current_ = std::move(picture);
        requestSeekIndex();
        if (keep) {
            ports_.setPictureBounds(BoundsFor(*keep, natural, viewArea()));
            fittedSize_ = {};
            fitSuffix_.clear();
            refreshZoomStatus();
            requestSharperIfNeeded();
        } else {
            applyFit();
        }
        if (animation) {
            SetStatus(statusTail_, true);
            animation_->start(std::move(animation));
        }
        ports_.refreshExifOverlay();
        ports_.moveVexingCursor();
    }
    ports_.setPictureEnabled(true);
    ports_.refreshEncryptionHint();
    readAhead(list_.selectedRow());
    emit openingFinished();
}

std::unique_ptr<formats::AnimationDecoder> PictureOpener::openAnimation(const LoadedPicture& picture) const {
    if (picture.frameCount < 2 || !picture.animation) return nullptr;
    try {
        formats::DecodeSource source;
        source.extension = picture.extension;
        source.bytes = picture.animation;
        // Every frame as the still picture was asked for: upright, in the display's colours.
        formats::DecodeRequest request;
        request.applyOrientation = picture.look.applyOrientation;
        if (picture.look.colour) request.colour = picture.look.colour;
        return formats::OpenAnimation(source, request);
    } catch (const std::exception&) {
        return nullptr;  // the first frame stays, as a still picture
    }
}

void PictureOpener::ForgetPassword() {
    // Every job and neighbour of an encrypted picture holds its own copy:
    // they go (a decode running ends unseen, its copy wiped with it).
    auto encryptedJob = [this](const Job& j) {
        if (j.password.empty()) return false;
        if (j.ticket != 0) worker_->cancel(j.ticket);
        return true;
    };
    std::erase_if(ahead_, encryptedJob);
    std::erase_if(kept_, [](const Kept& k) { return !k.password.empty(); });
    if (encryptedJob(full_)) full_ = {};
    if (encryptedJob(opening_)) {
        opening_ = {};
        setWaiting(false);
        ports_.setPictureEnabled(true);
    }
    // The shown picture stays, but no finer decode of it can be deciphered.
    if (!currentPassword_.empty()) {
        passwordGone_ = true;
        for (const TileJob& j : tileJobs_) worker_->cancel(j.ticket);
        tileJobs_.clear();
        dropSeekIndex();  // drawn from the plain bytes
    }
    currentPassword_.Clear();
}

void PictureOpener::fail(LoadFailure failure) {
    // The fields the status line has, then why nothing is shown.
    const QString size = FileSizeText(currentPath_, QLocale());
    QString text = tr("Imagen ");
    if (failure == LoadFailure::WrongPassword) text += QStringLiteral("(0x0) ");
    text += size;
    QString why = FailureText(failure);
    if (!text.endsWith(u' ')) text += u' ';
    if (why.startsWith(u' ')) why.remove(0, 1);
    SetStatus(text + why, false);
    statusBase_.clear();
    statusTail_.clear();
    ports_.setPicture(QImage());
    current_.reset();
    view_.contentKind = ContentKind::None;
}

void PictureOpener::applyFit() {
    const QSize natural = current_->natural;
    FitResult fit;
    if (view_.fullScreen) {
        fit = FitPicture(natural, ports_.screenSize(), view_.autoAjustar, view_.fitOverride);
        ports_.setPictureBounds(QRect(CentreOnScreen(fit.size, ports_.screenSize()), fit.size));
    } else {
        fit = FitPicture(natural, viewArea(), view_.autoAjustar, view_.fitOverride);
        ports_.setPictureBounds(QRect(QPoint(0, 0), fit.size));
    }
    fittedSize_ = fit.size;
    fitSuffix_ = fit.suffix;
    SetStatus(fit.suffix, true);
    requestSharperIfNeeded();
}

void PictureOpener::refreshZoomStatus() {
    if (!current_ || statusBase_.isEmpty()) return;
    const QString now = ports_.statusText();
    if (!now.startsWith(statusBase_)) return;  // another part wrote the status line since
    const QSize drawn = ports_.pictureBounds().size();
    const QString words =
        drawn == fittedSize_ ? fitSuffix_ : ZoomSuffix(ZoomPercent(drawn, current_->natural, ports_.devicePixelRatio()));
    if (now != statusBase_ + words + statusTail_) SetStatus(statusBase_ + words + statusTail_, false);
}

void PictureOpener::readAhead(int row) {
    const int count = list_.model()->count();
    QStringList wanted;
    std::vector<std::pair<QString, bool>> toRead;
    for (const int next : {row + walkStep_, row - walkStep_}) {
        if (row < 0 || next < 0 || next >= count) continue;
        const browser::FileListEntry& e = list_.model()->entry(next);
        if (e.kind != browser::EntryKind::File || IsVideoName(e.caption)) continue;
        const bool encrypted = isEncryptedName(e.caption);
        if (encrypted && crypto_.folderPassword.empty()) continue;  // never prompt for a guess
        const QString path = browserState_.currentFolder + e.caption;
        wanted << path;
        toRead.emplace_back(path, encrypted);
    }
    // Work for entries that are no longer neighbours, or for another look,
    // is dropped.
    const PictureLook look = this->look();
    std::erase_if(ahead_, [&](const Job& j) {
        if (wanted.contains(j.path) && j.look == look) return false;
        worker_->cancel(j.ticket);
        return true;
    });
    for (Kept& k : kept_)
        if (wanted.contains(k.path)) k.used = ++useClock_;
    const QSize area = viewArea();
    // One neighbour is read at a time, in the order asked for: the one in
    // the walk's direction first, so that the next step finds it read.
    for (const auto& [path, encrypted] : toRead) {
        const crypto::Password password = encrypted ? crypto_.folderPassword : crypto::Password();
        const bool kept = std::any_of(kept_.begin(), kept_.end(), [&](const Kept& k) {
            return k.path == path && k.picture.look == look && (!encrypted || k.password == password);
        });
        const bool running = std::any_of(ahead_.begin(), ahead_.end(), [&](const Job& j) {
            return j.path == path && j.password == password && (j.area == area || j.early) && j.look == look;
        });
        if (kept || running) continue;
        LoadRequest request = requestFor(path, encrypted, password, false, keptView());
        request.maxDecodeBytes = kAheadDecodeBudget;
        ahead_.push_back({worker_->submit(std::move(request), PictureWorker::Priority::Ahead), path, password, encrypted,
                          area, std::nullopt, look});
    }
}

void PictureOpener::OpenPictureForNewArea() {
    standIn_ = true;
    OpenPicture();
    standIn_ = false;
}

void PictureOpener::requestSharperIfNeeded() {
    if (!current_) return;
    if (ShownByTiles(current_->natural)) {
        updateTiles();
        return;
    }
    if (full_.ticket != 0 || current_->scale == 1 || passwordGone_) return;
    const QRect bounds = ports_.pictureBounds();
    if (current_->covers(onScreen(bounds.size()))) return;
    LoadRequest request = requestFor(currentPath_, !currentPassword_.empty(), currentPassword_, view_.fitOverride);
    request.look = current_->look;  // the same picture, sharper
    // A new area needs the scale that covers its fitted size; a zoom, every
    // pixel (the next steps would need them soon).
    if (standIn_) request.target = [drawn = onScreen(bounds.size())](QSize) { return drawn; };
    else request.target = {};
    if (current_->bytes) request.bytes = current_->bytes;
    else if (current_->jpeg) request.bytes = current_->jpeg;
    full_ = {0, currentPath_, currentPassword_, !currentPassword_.empty(), viewArea(), std::nullopt, current_->look};
    full_.ticket = worker_->submit(std::move(request), PictureWorker::Priority::Tile);
}

void PictureOpener::updateTiles() {
    if (!current_ || !ShownByTiles(current_->natural) || passwordGone_) return;
    const QSize natural = current_->natural;
    const QRect bounds = ports_.pictureBounds();
    const int level = TileLevel(natural, onScreen(bounds.size()));
    if (level >= current_->scale) {
        // The picture shown is as fine as the view: no tiles.
        for (const TileJob& j : tileJobs_) worker_->cancel(j.ticket);
        tileJobs_.clear();
        ports_.setPictureTiles(QSize(), {});
        return;
    }
    const QRect region = VisibleRegion(bounds, view_.fullScreen ? ports_.screenSize() : viewArea(), natural);
    const std::vector<TileKey> wanted = TilesCovering(region, natural, level, 1);
    QList<PictureTile> shown;
    for (const TileKey& k : TilesCovering(region, natural, level, 0)) {
        const QImage image = tiles_->find(k);
        if (!image.isNull()) shown.append({TileRegion(k, natural), image});
    }
    ports_.setPictureTiles(natural, shown);
    // Tiles queued for a view left behind are dropped; the new view's come first.
    std::erase_if(tileJobs_, [&](const TileJob& j) {
        const bool needed = std::any_of(wanted.begin(), wanted.end(), [&](const TileKey& k) { return j.holds(k); });
        if (!needed) worker_->cancel(j.ticket);
        return !needed;
    });
    // While the seek index is being made, bands are not asked for: without
    // it each would read every row above it, which takes longer than the
    // index takes to finish.
    if (indexJob_.ticket != 0) return;
    // The missing tiles, a run of neighbours in a row at a time; the runs
    // nearest the view's centre submitted last, so that they run first.
    std::vector<TileJob> runs;
    for (const TileKey& k : wanted) {
        const bool inFlight =
            std::any_of(tileJobs_.begin(), tileJobs_.end(), [&](const TileJob& j) { return j.holds(k); });
        if (inFlight || !tiles_->find(k).isNull()) continue;
        auto run = std::find_if(runs.begin(), runs.end(), [&](const TileJob& r) {
            return r.level == k.level && r.row == k.row && k.column >= r.firstColumn - 1 && k.column <= r.lastColumn + 1;
        });
        if (run == runs.end()) {
            runs.push_back({0, k.level, k.row, k.column, k.column});
        } else {
            run->firstColumn = std::min(run->firstColumn, k.column);
            run->lastColumn = std::max(run->lastColumn, k.column);
        }
    }
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        TileJob run = *it;
        const QRect first = TileRegion({run.level, run.firstColumn, run.row}, natural);
        const QRect last = TileRegion({run.level, run.lastColumn, run.row}, natural);
        LoadRequest request;
        request.path = currentPath_;
        request.look = current_->look;
        request.encrypted = !currentPassword_.empty();
        request.password = currentPassword_;
        request.region = first.united(last);
        request.reduction = run.level;
        request.bytes = current_->bytes ? current_->bytes : current_->jpeg;
        request.seekIndex = seekIndex_;
        run.ticket = worker_->submit(std::move(request), PictureWorker::Priority::Tile);
        tileJobs_.push_back(run);
    }
}

void PictureOpener::onWorkerDone(quint64 ticket) {
    if (ticket == 0) return;
    if (ticket == opening_.ticket) {
        std::optional<LoadedPicture> picture = worker_->take(ticket, false);
        const std::optional<KeptView> keep = opening_.keep;
        opening_ = {};
        setWaiting(false);
        if (picture && picture->failure != LoadFailure::Cancelled) finishOpening(std::move(*picture), keep);
        return;
    }
    if (ticket == full_.ticket) {
        const QString path = full_.path;
        full_ = {};
        auto result = worker_->take(ticket, false);
        if (!result || !result->ok() || !current_ || currentPath_ != path || result->stamp != current_->stamp ||
            result->look != current_->look)
            return;
        // The same picture with more pixels: the bounds stay, the drawing sharpens.
        current_ = std::move(*result);
        ports_.setPicture(current_->image);
        return;
    }
    for (auto it = ahead_.begin(); it != ahead_.end(); ++it) {
        if (it->ticket != ticket) continue;
        Job job = std::move(*it);
        ahead_.erase(it);
        if (auto result = worker_->take(ticket, false)) keepNeighbour({job.path, job.password, std::move(*result), 0});
        return;
    }
    if (ticket == indexJob_.ticket) {
        const QString path = indexJob_.path;
        indexJob_.ticket = 0;  // its path stays: what the index is of
        auto result = worker_->take(ticket, false);
        if (!current_ || currentPath_ != path) return;
        if (result && result->ok() && result->stamp == current_->stamp) {
            seekIndex_ = result->seekIndex;
            // The bands asked for without it read every row above them:
            // asked again, each decodes its own part only.
            for (const TileJob& j : tileJobs_) worker_->cancel(j.ticket);
            tileJobs_.clear();
        }
        updateTiles();  // the bands waited for it: asked now, with an index or without
        return;
    }
    for (auto it = tileJobs_.begin(); it != tileJobs_.end(); ++it) {
        if (it->ticket != ticket) continue;
        const TileJob run = *it;
        tileJobs_.erase(it);
        auto result = worker_->take(ticket, false);
        if (!result || !result->ok() || !current_ || result->stamp != current_->stamp || result->look != current_->look)
            return;
        // The band cut into its tiles, each at the band's scale.
        const QSize natural = current_->natural;
        const QRect band = result->region;
        for (int c = run.firstColumn; c <= run.lastColumn; ++c) {
            const TileKey key{run.level, c, run.row};
            const QRect r = TileRegion(key, natural);
            const QRect inBand((r.x() - band.x()) / run.level, (r.y() - band.y()) / run.level,
                               (r.width() + run.level - 1) / run.level, (r.height() + run.level - 1) / run.level);
            tiles_->add(key, result->image.copy(inBand.intersected(result->image.rect())));
        }
        updateTiles();
        return;
    }
    worker_->take(ticket, false);  // nobody waits for it any more
}

void PictureOpener::settleWorker() {
    // News posted while posted events are being sent waits for the next
    // round, so rounds go on while any job's news is still to come.
    auto waitingForNews = [this] {
        return opening_.ticket != 0 || full_.ticket != 0 || !ahead_.empty() || !tileJobs_.empty() ||
               indexJob_.ticket != 0;
    };
    for (int quietRounds = 0, idleRounds = 0; quietRounds < 3 && idleRounds < 100;) {
        worker_->waitIdle();
        QCoreApplication::sendPostedEvents(this);
        const bool idle = worker_->idle();
        idleRounds = idle ? idleRounds + 1 : 0;
        quietRounds = idle && !waitingForNews() ? quietRounds + 1 : 0;
    }
}

// ---- geometry --------------------------------------------------------------

void PictureOpener::ZoomAtPoint(int x, int y) {
    ports_.setPictureEnabled(false);
    ports_.setPictureBounds(viewer::ZoomAtPoint(ports_.pictureBounds(), x, y, ports_.areaSize(), view_.fullScreen));
    ports_.setPictureEnabled(true);
    refreshZoomStatus();
    requestSharperIfNeeded();
}

void PictureOpener::ZoomToActualSize() {
    if (view_.contentKind != ContentKind::Picture || !current_) return;
    ports_.setPictureEnabled(false);
    ports_.setPictureBounds(viewer::ZoomToActualSize(ports_.pictureBounds(), current_->natural,
                                                     ports_.devicePixelRatio(), viewArea(), view_.fullScreen));
    ports_.setPictureEnabled(true);
    refreshZoomStatus();
    requestSharperIfNeeded();
}

bool PictureOpener::WheelZoom(int delta, QPoint p) {
    const QSize area = ports_.areaSize();
    if (p.x() < 0 || p.y() < 0 || p.x() > area.width() || p.y() > area.height()) return false;
    if (view_.contentKind != ContentKind::Picture) return false;
    ports_.setPictureEnabled(false);
    ports_.setPictureBounds(viewer::WheelZoom(ports_.pictureBounds(), delta, p));
    ports_.setPictureEnabled(true);
    refreshZoomStatus();
    requestSharperIfNeeded();
    return true;
}

void PictureOpener::PanKey(int key) {
    ports_.setPictureBounds(Pan(ports_.pictureBounds(), key));
    updateTiles();
}

void PictureOpener::ZoomInAtCentre() {
    const QRect b = ports_.pictureBounds();
    view_.dragOriginX = b.width() / 2;
    view_.dragOriginY = b.height() / 2;
    view_.dragMoved = false;
    ImagenMouseUp(QPoint(b.width() / 2, b.height() / 2), Qt::LeftButton, false);
}

void PictureOpener::SwitchFit() {
    if (view_.contentKind == ContentKind::Picture) {
        view_.fitOverride = !view_.fitOverride;
        OpenPicture();
    } else if (view_.contentKind == ContentKind::Video && player_) {
        player_->setStretchToFit(!player_->stretchToFit());
    }
}

void PictureOpener::FormResize() {
    if (view_.contentKind == ContentKind::Picture) OpenPicture();
}

void PictureOpener::ImagenMouseDown(QPoint p) {
    view_.dragOriginX = p.x();
    view_.dragOriginY = p.y();
    view_.dragMoved = false;
}

void PictureOpener::ImagenMouseMove(QPoint p) {
    if (view_.contentKind != ContentKind::Picture) return;
    if (view_.dragOriginX < 0 || view_.dragOriginY < 0) return;
    QRect b = ports_.pictureBounds();
    b.translate(p.x() - view_.dragOriginX, p.y() - view_.dragOriginY);
    ports_.setPictureBounds(b);
    view_.dragMoved = true;
    updateTiles();
}

void PictureOpener::ImagenMouseUp(QPoint p, int button, bool modifiers) {
    view_.vexingCount = 0;
    view_.dragOriginX = -1;
    view_.dragOriginY = -1;
    if (view_.dragMoved) return;  // a drag is never also a click
    if (button == Qt::LeftButton && !modifiers) ZoomAtPoint(p.x(), p.y());
    else if (button == Qt::RightButton && view_.contentKind == ContentKind::Picture) OpenPicture();
}

void PictureOpener::PanelMouseUp(int button) {
    if (button == Qt::RightButton && view_.contentKind == ContentKind::Picture) OpenPicture();
}

} // namespace telvarin::viewer
