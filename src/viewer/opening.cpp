#include "viewer/opening.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QLocale>

#include <exception>
#include <stdexcept>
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

namespace telvarin::viewer {
namespace {

bool isEncryptedName(const QString& name) {
    return crypto::IsEncryptedName(platform::encodePath(name).toStdString());
}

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

PictureOpener::PictureOpener(BrowserState& browser, ViewState& view, CryptoState& crypto,
                             browser::FolderBrowser& list, PicturePorts& ports, QObject* parent)
    : QObject(parent), browserState_(browser), view_(view), crypto_(crypto), list_(list), ports_(ports) {
    worker_ = std::make_unique<PictureWorker>([this](std::uint64_t ticket) { emit workerDone(ticket); });
    animation_ = std::make_unique<AnimationPlayer>([this](const QImage& frame) { ports_.setPicture(frame); });
    connect(this, &PictureOpener::workerDone, this, &PictureOpener::onWorkerDone, Qt::QueuedConnection);
}

PictureOpener::~PictureOpener() = default;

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
    RefreshLockIcon();
    keep_ = keptView();
    view_.fitOverride = false;
    if (IsVideoName(list_.model()->caption(row))) {
        dropCurrent();
        ports_.openVideo();
    } else {
        OpenPicture();
    }
    readAhead(row);
    lastRow_ = row;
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

QSize PictureOpener::fittedTarget(QSize natural) const {
    if (natural.isEmpty()) return {};
    if (view_.fullScreen) return FitPicture(natural, ports_.screenSize(), view_.autoAjustar, view_.fitOverride).size;
    const QSize area = ports_.areaSize();
    return FitPicture(natural, QSize(area.width(), area.height() - ports_.statusBarHeight()), view_.autoAjustar,
                      view_.fitOverride)
        .size;
}

void PictureOpener::dropCurrent() {
    animation_->stop();
    current_.reset();
    currentPath_.clear();
    currentPassword_.Clear();
    worker_->cancel();
    full_ = {};
    ahead_ = {};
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
    ports_.setPictureEnabled(false);
    ports_.setPicture(QImage());
    full_ = {};
    // A kept zoom serves the first opening after the selection only.
    const std::optional<KeptView> keep = std::exchange(keep_, std::nullopt);

    const int row = list_.selectedRow();
    try {
        if (row >= 0 && list_.model()->entry(row).kind == browser::EntryKind::File) {
            const QString path = browserState_.currentFolder + list_.model()->caption(row);
            const bool encrypted = isEncryptedName(list_.model()->caption(row));
            if (encrypted && (crypto_.passwordRefused || !ports_.askDecryptPassword())) {
                ports_.setPictureEnabled(true);
                return;
            }
            const FileStamp stamp = StampOf(path);
            const QSize area = ports_.areaSize();
            // The decode shown may serve again: same file, unchanged, same
            // password, and enough pixels for the size it is drawn at now
            // (or, for a new area, until the worker brings enough).
            std::optional<LoadedPicture> picture;
            if (current_ && currentPath_ == path && current_->stamp == stamp && current_->look == look() &&
                (!encrypted || currentPassword_ == crypto_.folderPassword) &&
                (standIn_ || current_->covers(fittedTarget(current_->natural))))
                picture = std::move(current_);
            // Or the one decoded ahead for this area.
            if (!picture && ahead_.ticket != 0 && ahead_.path == path && ahead_.area == area &&
                (!encrypted || ahead_.password == crypto_.folderPassword)) {
                auto ahead = worker_->take(ahead_.ticket, true);
                if (ahead && ahead->stamp == stamp && ahead->look == look()) picture = std::move(ahead);
            }
            ahead_ = {};
            if (!picture) {
                LoadRequest request;
                request.path = path;
                request.look = look();
                request.encrypted = encrypted;
                if (encrypted) request.password = crypto_.folderPassword;
                request.target = [this, keep](QSize natural) {
                    return keep ? BoundsFor(*keep, natural, viewArea()).size() : fittedTarget(natural);
                };
                picture = LoadPicture(request);
            }
            current_.reset();
            currentPath_ = path;
            currentPassword_ = encrypted ? crypto_.folderPassword : crypto::Password();
            passwordGone_ = false;
            if (encrypted) {
                crypto_.fileDescription = QString::fromStdString(text::fromCp1252(picture->description));
                crypto_.wrongPassword = picture->status == LoadedPicture::Status::WrongPassword;
            }
            if (picture->status == LoadedPicture::Status::Failed)
                throw std::runtime_error(picture->error.toStdString());

            // An animation is fitted by its canvas, which its first frame
            // alone may not fill.
            std::unique_ptr<formats::AnimationDecoder> animation = openAnimation(*picture);
            if (animation) {
                const formats::PictureSize canvas = animation->ShownSize();
                picture->natural = QSize(int(canvas.width), int(canvas.height));
            }
            const QSize natural = picture->natural;  // 0 x 0 after a wrong password
            if (!view_.fullScreen) ports_.setPictureBounds(QRect(QPoint(0, 0), natural));
            SetStatus(QStringLiteral("(%1x%2) ").arg(natural.width()).arg(natural.height()) +
                          FileSizeText(path, QLocale()),
                      true);
            if (natural.height() == 0) throw std::runtime_error("nothing to fit");

            ports_.setPicture(picture->image);
            current_ = std::move(picture);
            if (keep) {
                ports_.setPictureBounds(BoundsFor(*keep, natural, viewArea()));
                requestFullSizeIfNeeded();
            } else {
                applyFit();
            }
            if (animation) {
                SetStatus(tr(" (%1 fotogramas)").arg(animation->FrameCount()), true);
                animation_->start(std::move(animation));
            }
            ports_.refreshExifOverlay();
            ports_.moveVexingCursor();
        }
    } catch (const std::exception&) {
        ports_.setPicture(QImage());
        current_.reset();
        view_.contentKind = ContentKind::None;
    }
    ports_.setPictureEnabled(true);
    ports_.refreshEncryptionHint();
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
    // A queued decode of an encrypted picture holds its own copy.
    if (!ahead_.password.empty() || !currentPassword_.empty()) {
        worker_->cancel();
        ahead_ = {};
        full_ = {};
    }
    // The shown picture stays, but its full size can no longer be deciphered.
    if (!currentPassword_.empty()) passwordGone_ = true;
    currentPassword_.Clear();
}

void PictureOpener::applyFit() {
    const QSize natural = current_->natural;
    QSize drawn = natural;
    if (view_.fullScreen) {
        const FitResult fit = FitPicture(natural, ports_.screenSize(), view_.autoAjustar, view_.fitOverride);
        drawn = fit.size;
        SetStatus(fit.suffix, true);
        ports_.setPictureBounds(QRect(CentreOnScreen(drawn, ports_.screenSize()), drawn));
    } else {
        const QSize area = ports_.areaSize();
        const FitResult fit = FitPicture(natural, QSize(area.width(), area.height() - ports_.statusBarHeight()),
                                         view_.autoAjustar, view_.fitOverride);
        drawn = fit.size;
        SetStatus(fit.suffix, true);
        ports_.setPictureBounds(QRect(QPoint(0, 0), drawn));
    }
    requestFullSizeIfNeeded();
}

void PictureOpener::readAhead(int row) {
    const int count = list_.model()->count();
    const int step = row < lastRow_ ? -1 : 1;
    const int next = row + step;
    if (next < 0 || next >= count) return;
    const browser::FileListEntry& e = list_.model()->entry(next);
    if (e.kind != browser::EntryKind::File || IsVideoName(e.caption)) return;
    const bool encrypted = isEncryptedName(e.caption);
    if (encrypted && crypto_.folderPassword.empty()) return;  // never prompt for a guess
    LoadRequest request;
    request.path = browserState_.currentFolder + e.caption;
    request.look = look();
    request.encrypted = encrypted;
    if (encrypted) request.password = crypto_.folderPassword;
    // The next entry opens with the fit switch cleared, in today's area.
    const QSize area = ports_.areaSize();
    const QSize fitArea = view_.fullScreen ? ports_.screenSize() : QSize(area.width(), area.height() - ports_.statusBarHeight());
    const bool autoAjustar = view_.autoAjustar;
    request.target = [fitArea, autoAjustar](QSize natural) {
        return natural.isEmpty() ? QSize() : FitPicture(natural, fitArea, autoAjustar, false).size;
    };
    if (full_.ticket != 0) return;  // the zoomed picture's own pixels come first
    ahead_ = {0, request.path, area, false, request.password};
    ahead_.ticket = worker_->submit(std::move(request));
}

void PictureOpener::OpenPictureForNewArea() {
    standIn_ = true;
    OpenPicture();
    standIn_ = false;
}

void PictureOpener::requestFullSizeIfNeeded() {
    if (!current_ || full_.ticket != 0 || current_->scale == 1 || passwordGone_) return;
    const QRect bounds = ports_.pictureBounds();
    if (current_->covers(bounds.size())) return;
    LoadRequest request;
    request.path = currentPath_;
    request.look = current_->look;  // the same picture, sharper
    request.encrypted = !currentPassword_.empty();
    request.password = currentPassword_;
    // A new area needs the scale that covers its fitted size; a zoom, every
    // pixel (the next steps would need them soon).
    if (standIn_) request.target = [drawn = bounds.size()](QSize) { return drawn; };
    ahead_ = {};  // one job at a time: the shown picture first
    full_ = {0, currentPath_, ports_.areaSize(), true, {}};
    full_.ticket = worker_->submit(std::move(request));
}

void PictureOpener::onWorkerDone(quint64 ticket) {
    if (ticket == 0 || ticket != full_.ticket) return;
    const QString path = full_.path;
    full_ = {};
    auto result = worker_->take(ticket, false);
    if (!result || !result->ok() || !current_ || currentPath_ != path || result->stamp != current_->stamp) return;
    // The same picture with every pixel: the bounds stay, the drawing sharpens.
    current_ = std::move(*result);
    ports_.setPicture(current_->image);
}

void PictureOpener::settleWorker() {
    worker_->waitIdle();
    QCoreApplication::sendPostedEvents(this);
}

// ---- geometry --------------------------------------------------------------

void PictureOpener::ZoomAtPoint(int x, int y) {
    ports_.setPictureEnabled(false);
    ports_.setPictureBounds(viewer::ZoomAtPoint(ports_.pictureBounds(), x, y, ports_.areaSize(), view_.fullScreen));
    ports_.setPictureEnabled(true);
    requestFullSizeIfNeeded();
}

bool PictureOpener::WheelZoom(int delta, QPoint p) {
    const QSize area = ports_.areaSize();
    if (p.x() < 0 || p.y() < 0 || p.x() > area.width() || p.y() > area.height()) return false;
    if (view_.contentKind != ContentKind::Picture) return false;
    ports_.setPictureEnabled(false);
    ports_.setPictureBounds(viewer::WheelZoom(ports_.pictureBounds(), delta, p));
    ports_.setPictureEnabled(true);
    requestFullSizeIfNeeded();
    return true;
}

void PictureOpener::PanKey(int key) {
    ports_.setPictureBounds(Pan(ports_.pictureBounds(), key));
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
