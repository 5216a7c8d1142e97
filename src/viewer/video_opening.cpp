#include "viewer/video_opening.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QLocale>
#include <QTimer>

#include <exception>

#include "browser/listing.h"
#include "crypto/commands/async_decrypt.h"
#include "crypto/commands/deciphering_device.h"
#include "crypto/container.h"
#include "platform/file_attributes.h"
#include "platform/media_player.h"
#include "platform/native_path.h"
#include "platform/runtime_paths.h"
#include "platform/temp_files.h"
#include "state/browser_state.h"
#include "state/crypto_state.h"
#include "state/view_state.h"
#include "text/cp1252.h"
#include "viewer/opening.h"

namespace telvarin::viewer {
namespace {

constexpr int kSettleMs = 1000;
// How often a waiting opening looks at its worker; the events in between are
// handled at once.
constexpr int kWorkerLookMs = 5;
constexpr int kReplayDelayMs = 100;

bool isEncryptedName(const QString& name) {
    return crypto::IsEncryptedName(platform::encodePath(name).toStdString());
}

QString plainName(const QString& path) {
    return platform::decodePath(QByteArray::fromStdString(crypto::PlainName(platform::encodePath(path).toStdString())));
}

// What the status line says when the worker could not make the video playable.
QString failureText(const crypto::TAsyncDecryptFile& w) {
    using F = crypto::TAsyncDecryptFile::Failure;
    switch (w.failure()) {
    case F::Changed: return VideoOpener::tr("El archivo cambió mientras se leía");
    case F::TargetFailed: return VideoOpener::tr("No se pudo escribir el archivo temporal: ") + w.error();
    case F::Cancelled: return QString();
    default: return w.error();
    }
}

} // namespace

VideoOpener::VideoOpener(BrowserState& browser, ViewState& view, CryptoState& crypto, browser::FolderBrowser& list,
                         VideoPorts& ports, VideoWindow& window, QTimer* waitTimer, QObject* parent)
    : QObject(parent),
      browser_(browser),
      view_(view),
      crypto_(crypto),
      list_(list),
      ports_(ports),
      window_(window),
      waitTimer_(waitTimer) {}

VideoOpener::~VideoOpener() = default;

QString VideoOpener::selectedPath() const {
    const int row = list_.selectedRow();
    return row < 0 ? QString() : browser_.currentFolder + list_.model()->caption(row);
}

void VideoOpener::OpenVideo() {
    view_.contentKind = ContentKind::Video;
    details_.clear();
    ports_.clearPicture();
    ports_.refreshExifOverlay();
    ports_.scrollToSelected();
    // The entry is told by its full path: a re-listing of the same folder
    // that moves it to another row does not cancel it, another folder does.
    const QString path = selectedPath();
    const int openingsAtStart = ports_.openings();
    QElapsedTimer t0;
    t0.start();
    ShowWait(WaitMode::Settle);
    ports_.setStatus(QStringLiteral("Video"), false);

    // The settle delay, and the media libraries: the first video of a run
    // loads them while the selection settles (off this thread; the spinner
    // is drawn first), and the opening goes on once both are done, which can
    // take seconds on a fresh account. A selection made meanwhile opens its
    // entry inside this loop; this one resumes afterwards and gives way.
    bool settled = true;
    const qint64 left = kSettleMs - t0.elapsed();
    if (left > 0 || (player_ && !player_->ready())) {
        QEventLoop settle;
        QTimer second;
        second.setSingleShot(true);
        second.setTimerType(Qt::PreciseTimer);
        settled = false;
        bool secondPassed = left <= 0;
        const auto settleIfDone = [&] {
            if (!secondPassed || (player_ && !player_->ready())) return;
            settled = true;
            settle.quit();
        };
        connect(&second, &QTimer::timeout, &settle, [&] {
            secondPassed = true;
            settleIfDone();
        });
        if (player_) {
            connect(player_, &platform::MediaPlayer::prepared, &settle, settleIfDone);
            QTimer::singleShot(0, &settle, [this] { player_->prepare(); });
        }
        if (!secondPassed) second.start(static_cast<int>(left));
        else QTimer::singleShot(0, &settle, settleIfDone);
        settle.exec();  // also ends when the program is ending: then not settled
    }
    if (!settled || path.isEmpty() || selectedPath() != path || !ports_.windowVisible()) {
        ShowWait(WaitMode::Off);
        if (ports_.openings() == openingsAtStart) {
            view_.contentKind = ContentKind::None;
            ports_.setStatus(QString(), false);
        }
        return;
    }
    ShowWait(WaitMode::Off);

    const int row = list_.selectedRow();
    if (row >= 0 && list_.model()->entry(row).kind == browser::EntryKind::File) {
        if (isEncryptedName(path)) {
            if (crypto_.passwordRefused || !ports_.askDecryptPassword()) return;
            if (!decryptAndPlay(path, Target::Memory)) return;
        } else if (!platform::isRegularFile(path)) {
            // A FIFO or a device named like a video: the player would open it
            // on this thread and wait for a writer that may never come. The
            // area stays empty and the status line says so, as for a picture
            // that cannot be read (the same words).
            view_.contentKind = ContentKind::None;
            ports_.setStatus(QStringLiteral("Video") +
                                 QCoreApplication::translate("viewer", " - No se pudo leer el archivo"),
                             false);
        } else if (player_) {
            fellBack_ = false;
            player_->setUrl(path);
        }
    }
    ports_.refreshEncryptionHint();
}

bool VideoOpener::decryptAndPlay(const QString& path, Target target) {
    QString temporary;
    if (target == Target::TemporaryFile) {
        // Plain bytes go only into a folder that is ours alone.
        QString refused;
        const auto folder = platform::privateFolder(&refused);
        if (!folder) {
            view_.contentKind = ContentKind::None;
            ports_.setStatus(refused, false);
            return false;
        }
        temporary = platform::FreeTempNameFor(crypto_.tempPrefix, path, &plainName);
        crypto_.tempFilesPending = true;
    }
    ShowWait(WaitMode::Decrypt);
    const int openingsAtStart = ports_.openings();
    auto worker = std::make_unique<crypto::TAsyncDecryptFile>(path, temporary, crypto_.folderPassword);
    if (target == Target::Memory) playWhileChecking(path, *worker);
    writing_ = temporary;
    worker->Start();
    const bool ended = waitForWorker(*worker, openingsAtStart);
    writing_.clear();
    ShowWait(WaitMode::Off);
    const bool playing = holdsUnchecked(openingsAtStart);
    const bool fallbackWaiting = playing && unchecked_->fallbackWaiting;
    // Anything but a match for the entry still looked at leaves nothing of
    // it in the player.
    const bool current = ended && ports_.openings() == openingsAtStart && selectedPath() == path;
    if (!current || !worker->ok()) dropUnchecked(openingsAtStart);
    else if (unchecked_ && unchecked_->opening == openingsAtStart) unchecked_.reset();
    if (!ended) return false;
    // Another entry opened while this one was decrypted: that one is what
    // the user looks at now, and this result is dropped unseen (the worker
    // was cancelled when it began).
    if (!current) return false;

    crypto_.fileDescription = QString::fromStdString(text::fromCp1252(worker->description()));
    crypto_.noDecryptMark = worker->noDecrypt();
    crypto_.wrongPassword = worker->wrongPassword();
    if (crypto_.wrongPassword) {
        ports_.forgetPassword();
        ports_.refreshEncryptionHint();
        return false;
    }
    if (!worker->ok()) {
        view_.contentKind = ContentKind::None;
        ports_.setStatus(failureText(*worker), false);
        return false;
    }
    if (!player_) return true;
    if (playing) {
        // The player could not open the medium while it was checked; now
        // that the password is known to be right, the file may be written.
        if (fallbackWaiting)
            QMetaObject::invokeMethod(this, [this, path] { fallBackToTemporaryFile(path); }, Qt::QueuedConnection);
        return true;
    }
    fellBack_ = target == Target::TemporaryFile;
    if (target == Target::TemporaryFile) {
        player_->setUrl(temporary);
        return true;
    }
    // Not handed over before the check (the container could not be opened
    // then): the checked container now.
    auto device = std::make_unique<crypto::DecipheringDevice>(worker->openSource(), crypto_.folderPassword,
                                                              worker->plainBytes());
    if (!device->open(QIODevice::ReadOnly)) {
        view_.contentKind = ContentKind::None;
        ports_.setStatus(device->errorString(), false);
        return false;
    }
    player_->setSourceDevice(path, std::move(device));
    return true;
}

void VideoOpener::playWhileChecking(const QString& path, crypto::TAsyncDecryptFile& worker) {
    if (!player_) return;
    std::shared_ptr<crypto::FileSource> container;
    std::optional<std::uint64_t> plainBytes;
    try {
        // Opening never waits (no FIFO, no device) and the length costs the
        // trailer and one block, so this thread is not held.
        container = std::make_shared<crypto::FileSource>(platform::encodePath(path).toStdString());
        plainBytes = crypto::PlainLengthOf(*container, crypto_.folderPassword);
    } catch (const std::exception&) {
        return;  // the worker meets the same failure and the status line says it
    }
    if (!plainBytes) return;  // a count past the data: never a match
    auto device = std::make_unique<crypto::DecipheringDevice>(container, crypto_.folderPassword, *plainBytes);
    if (!device->open(QIODevice::ReadOnly)) return;
    worker.useOpenContainer(container);
    unchecked_ = Unchecked{path, ports_.openings(), false};
    fellBack_ = false;
    player_->setSourceDevice(path, std::move(device));
}

bool VideoOpener::holdsUnchecked(int opening) const {
    return unchecked_ && unchecked_->opening == opening && player_ && player_->playsFromDevice() &&
           player_->url() == unchecked_->path;
}

void VideoOpener::dropUnchecked(int opening) {
    if (holdsUnchecked(opening)) {
        player_->stop();
        player_->setUrl(QString());
        window_.setPlayerPanelVisible(false);
        details_.clear();
    }
    if (unchecked_ && unchecked_->opening == opening) unchecked_.reset();
}

bool VideoOpener::waitForWorker(crypto::TAsyncDecryptFile& worker, int opening) {
    QEventLoop wait;
    QTimer look;
    look.setInterval(kWorkerLookMs);
    connect(&look, &QTimer::timeout, &wait, [&] {
        if (worker.finished()) {
            // A medium that failed its check stops now, even while another
            // event loop runs on top of this one.
            if (!worker.ok()) dropUnchecked(opening);
            wait.quit();
        } else if (ports_.openings() != opening) {
            // A newer opening: this one gives way, and what it handed the
            // player unchecked goes.
            worker.Cancel();
            dropUnchecked(opening);
        }
    });
    look.start();
    if (!worker.finished()) wait.exec();
    if (worker.finished()) return true;
    // The program is ending: the loops unwind without the video.
    worker.Cancel();
    return false;
}

void VideoOpener::fallBackToTemporaryFile(const QString& path) {
    // Only for the entry still selected and still held by the player.
    if (!player_ || player_->url() != path || selectedPath() != path || crypto_.folderPassword.empty()) return;
    if (decryptAndPlay(path, Target::TemporaryFile)) ports_.refreshEncryptionHint();
}

QStringList VideoOpener::filesInUse() const {
    QStringList files;
    if (player_ && !player_->url().isEmpty() && !player_->playsFromDevice()) files << player_->url();
    if (!writing_.isEmpty()) files << writing_;
    return files;
}

// ---- the wait spinner -------------------------------------------------------

void VideoOpener::ShowWait(WaitMode mode) {
    waitMode_ = mode;
    if (mode == WaitMode::Off) {
        if (waitTimer_) waitTimer_->stop();
        window_.hideWaitPanel();
        return;
    }
    if (waitTimer_) waitTimer_->setInterval(mode == WaitMode::Settle ? kSettleTickMs : kDecryptTickMs);
    const QSize area = window_.pictureAreaSize();
    const QRect bounds((area.width() - kWaitPanelSize) / 2, (area.height() - kWaitPanelSize) / 2, kWaitPanelSize,
                       kWaitPanelSize);
    const QColor colour = window_.playerPanelVisible() ? QColor(Qt::black) : window_.areaColour();
    window_.showWaitPanel(bounds, colour);
    if (waitTimer_) waitTimer_->start();
}

void VideoOpener::TimWaitCursorTimer() {
    spinnerPosition_ = NextSpinnerPosition(spinnerPosition_, waitMode_);
    const QColor background = window_.playerPanelVisible() ? QColor(Qt::black) : window_.areaColour();
    window_.setWaitPicture(DrawSpinner(QSize(kWaitPanelSize, kWaitPanelSize), spinnerPosition_, waitMode_, background));
}

// ---- the player -------------------------------------------------------------

void VideoOpener::LayoutPlayer() {
    if (!player_ || !window_.playerPanelVisible() || !ports_.windowVisible()) return;
    player_->setObjectRects(window_.playerPanelRect());
}

void VideoOpener::WMPOpenStateChange(int newState) {
    if (!player_) return;
    // The medium of the opening under way, still being checked.
    const bool unchecked = holdsUnchecked(ports_.openings());
    if (newState == platform::kOpenUndefined && view_.contentKind == ContentKind::Video && !player_->url().isEmpty() &&
        (!player_->playsFromDevice() || fellBack_)) {
        // Neither from its path nor from a temporary file: nothing else is
        // tried, and the status line says why instead of "Video" alone.
        const QString reason = player_->errorText();
        view_.contentKind = ContentKind::None;
        ports_.setStatus(reason.isEmpty() ? tr("No se pudo reproducir el video")
                                          : tr("No se pudo reproducir el video") + QStringLiteral(": ") + reason,
                         false);
        emit failed();
        return;
    }
    if (newState == platform::kOpenUndefined && player_->playsFromDevice() && !fellBack_ &&
        view_.contentKind == ContentKind::Video) {
        fellBack_ = true;
        // While the check runs, the failure may be a wrong password's
        // garbage: the fallback waits for the verdict, so that a wrong
        // password never writes a file nor ends as a player's failure.
        if (unchecked) {
            unchecked_->fallbackWaiting = true;
            return;
        }
        // Not playable from memory: the same entry from a temporary file,
        // once the player's own event is over.
        const QString path = player_->url();
        QMetaObject::invokeMethod(this, [this, path] { fallBackToTemporaryFile(path); }, Qt::QueuedConnection);
        return;
    }
    if (newState != platform::kOpenMediaOpen) return;
    // The video is on screen: the spinner of its check gives way to it.
    if (unchecked && waitMode_ == WaitMode::Decrypt) ShowWait(WaitMode::Off);
    window_.setPlayerPanelVisible(true);
    player_->setVolume(100);
    player_->play();
    LayoutPlayer();
    player_->setEnableContextMenu(false);
    player_->setPlaylistName(QStringLiteral(" "));
    statusBase_ = ports_.statusText();
    details_ = mediaDetails();
    ports_.setStatus(details_, true);
}

QString VideoOpener::mediaDetails() const {
    return QStringLiteral(" (%1x%2  %3) ")
               .arg(player_->imageSourceWidth())
               .arg(player_->imageSourceHeight())
               .arg(player_->durationString()) +
           FileSizeText(player_->url(), QLocale());
}

void VideoOpener::completeDetails() {
    // The details written at "open" are brought up to date while the status
    // line still shows them: the player learns a video's size from its first
    // frame, and some media's duration only once they play.
    if (!player_ || details_.isEmpty() || view_.contentKind != ContentKind::Video ||
        player_->openState() != platform::kOpenMediaOpen || ports_.statusText() != statusBase_ + details_)
        return;
    const QString now = mediaDetails();
    if (now == details_) return;
    details_ = now;
    ports_.setStatus(statusBase_ + details_, false);
}

void VideoOpener::WMPPlayStateChange(int newState) {
    if (newState != platform::kPlayMediaEnded) return;
    // A short pause before playing again, without holding this thread.
    QTimer::singleShot(kReplayDelayMs, this, [this] { ports_.postReplay(); });
}

void VideoOpener::WMPStatusChange() {
    LayoutPlayer();
    completeDetails();
}

void VideoOpener::pnlWMPResize() {
    LayoutPlayer();
}

} // namespace telvarin::viewer
