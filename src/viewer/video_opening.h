#pragma once
// Opening a video or sound file in the player: OpenVideo with its one-second
// settle, the wait spinner, the decryption of an encrypted video, the
// player's events (open: set-up and the status line; end: replay) and the
// panel's layout.
//
// An encrypted video is played from memory at once: a DecipheringDevice
// reads the container and deciphers what the player asks for, and nothing
// plain reaches the disk. Its checksum (with the remembered password) is
// checked meanwhile on a worker thread, on the very container played, while
// this thread keeps handling events. Until the check has matched, the medium
// is on probation: a mismatch (or any other failure of the check) stops and
// unloads it at once, and whatever the player reports meanwhile that would
// lead elsewhere (it cannot open the medium) waits for the check's verdict.
// When the player cannot open a medium from memory, the same entry is opened
// from a temporary file instead: decrypted by the worker into the private
// folder (TempNameFor), played from there and removed by the sweep.
//
// Both waits (the settle and the decryption) run a nested event loop, so
// keys, clicks, timers and a new selection are handled meanwhile; a new
// selection opens its entry inside the wait, and the opening that waited
// gives way (see OpenVideo).
//
// Thread: the user-interface thread.

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

#include "viewer/wait_spinner.h"

class QImage;
class QTimer;

namespace telvarin {
struct BrowserState;
struct CryptoState;
struct ViewState;
}
namespace telvarin::browser {
class FolderBrowser;
}
namespace telvarin::crypto {
class TAsyncDecryptFile;
}
namespace telvarin::platform {
class MediaPlayer;
}

namespace telvarin::viewer {

// The window's side of a video: the player panel pnlWMP and the wait panel
// pnlWait with its picture imWait, both in the picture area.
class VideoWindow {
public:
    virtual ~VideoWindow() = default;
    virtual void setPlayerPanelVisible(bool visible) = 0;
    virtual bool playerPanelVisible() const = 0;
    // pnlWMP's client rectangle ((0, 0) and its size).
    virtual QRect playerPanelRect() const = 0;
    // The whole picture area's size, and its colour.
    virtual QSize pictureAreaSize() const = 0;
    virtual QColor areaColour() const = 0;
    // pnlWait placed at `bounds` in the area, coloured, in front of
    // everything there, and shown; or hidden. imWait fills it.
    virtual void showWaitPanel(const QRect& bounds, const QColor& colour) = 0;
    virtual void hideWaitPanel() = 0;
    virtual void setWaitPicture(const QImage& picture) = 0;
};

// What the opening asks of the rest of the program.
class VideoPorts {
public:
    virtual ~VideoPorts() = default;
    // Imagen's picture cleared and repainted; the EXIF overlay refreshed.
    virtual void clearPicture() = 0;
    virtual void refreshExifOverlay() = 0;
    virtual void scrollToSelected() = 0;
    virtual void setStatus(const QString& text, bool append) = 0;
    virtual QString statusText() const = 0;
    virtual bool windowVisible() const = 0;
    virtual bool askDecryptPassword() = 0;   // true when a password is remembered afterwards
    virtual void forgetPassword() = 0;       // mnuForgetPasswordClick
    virtual void refreshEncryptionHint() = 0;
    // WM_REPLAY posted to the main window.
    virtual void postReplay() = 0;
    // How many openings (of any kind) have started so far.
    virtual int openings() const = 0;
};

class VideoOpener final : public QObject {
    Q_OBJECT
public:
    // waitTimer: the main window's TimWaitCursor (its tick must call
    // TimWaitCursorTimer).
    VideoOpener(BrowserState& browser, ViewState& view, CryptoState& crypto, browser::FolderBrowser& list,
                VideoPorts& ports, VideoWindow& window, QTimer* waitTimer, QObject* parent = nullptr);
    ~VideoOpener() override;

    void setPlayer(platform::MediaPlayer* player) { player_ = player; }

    void OpenVideo();
    void ShowWait(WaitMode mode);
    void TimWaitCursorTimer();
    void LayoutPlayer();

    // The player's events.
    void WMPOpenStateChange(int newState);
    void WMPPlayStateChange(int newState);
    void WMPStatusChange();
    void pnlWMPResize();

    // The temporary file the player holds or that a decryption is writing
    // now (the sweep spares them); empty when none.
    QStringList filesInUse() const;

    WaitMode waitMode() const { return waitMode_; }
    int spinnerPosition() const { return spinnerPosition_; }

signals:
    // The player cannot play the medium of the opening under way (from a
    // path, or from memory and then from a temporary file): the opening has
    // ended with contentKind None and the player's reason on the status line.
    void failed();

private:
    enum class Target { Memory, TemporaryFile };
    // The decryption of `path` for playing, with the wait; false when nothing
    // is to be played (wrong password, failure: already reported).
    bool decryptAndPlay(const QString& path, Target target);
    // Hands the player the container of `path` before the check, and the
    // worker that very container; nothing when the container cannot be
    // opened or its length already shows a wrong password (the check then
    // says why, and nothing is played early).
    void playWhileChecking(const QString& path, crypto::TAsyncDecryptFile& worker);
    // Waits for the worker while handling events; false when the event loop
    // was asked to end first (the worker is then cancelled). `opening` is the
    // opening that started the worker: a newer one cancels it.
    bool waitForWorker(crypto::TAsyncDecryptFile& worker, int opening);
    // The player stopped and emptied when it still holds the unchecked
    // medium of `opening`; the probation of `opening` ends either way.
    void dropUnchecked(int opening);
    bool holdsUnchecked(int opening) const;
    void fallBackToTemporaryFile(const QString& path);
    QString selectedPath() const;
    // " (WxH  m:ss) (Size=...)" of the medium held.
    QString mediaDetails() const;
    void completeDetails();

    BrowserState& browser_;
    ViewState& view_;
    CryptoState& crypto_;
    browser::FolderBrowser& list_;
    VideoPorts& ports_;
    VideoWindow& window_;
    QTimer* waitTimer_;
    platform::MediaPlayer* player_ = nullptr;

    WaitMode waitMode_ = WaitMode::Off;
    int spinnerPosition_ = 0;       // kept across showings
    QString writing_;               // the temporary file a worker is writing
    // The medium handed to the player while its check runs.
    struct Unchecked {
        QString path;
        int opening = 0;               // ports_.openings() of the opening that handed it
        bool fallbackWaiting = false;  // the player could not open it: the fallback waits for the check
    };
    std::optional<Unchecked> unchecked_;
    bool fellBack_ = false;         // the medium held already fell back to a file
    QString statusBase_;            // the status line before the details were appended
    QString details_;               // the details appended at "open"; empty: none yet
};

} // namespace telvarin::viewer
