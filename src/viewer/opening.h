#pragma once
// Opening the selected entry in the picture area, and the picture's place
// and size there afterwards (fit, zoom, pan).
//
// With keepZoom on, a picture left zoomed or moved (its bounds other than its
// fitted ones) hands its zoom and the point at the middle of the view to the
// next selected picture, which opens so instead of fitted; re-fits of that
// picture (F11, the right button, a resize) fit as always.
//
// Every change of the selection opens the selected entry: a video or sound
// name goes to the player, anything else is decoded as a picture and fitted
// (plain, or an encrypted JPEG deciphered in memory with the remembered
// password). The status line reads "Imagen (WxH) (Size=...) Ajustada".
//
// Observable behaviour kept, speed added: every re-fit (F11, the right
// button, a resize, full screen) looks at the file again and a changed file is
// read again; an unchanged one reuses the decode when it holds enough pixels.
// The fitted view of a large JPEG is decoded at the smallest DCT scale that
// covers it; a zoom that needs more pixels gets the full-size picture from a
// worker thread, the scaled one shown meanwhile. While the user walks, the
// next entry in the walk's direction is decoded ahead on the worker (an
// encrypted one only when the password is remembered, and only in memory).
// An animated picture (GIF, WebP) plays in the place of its first frame, its
// frame count on the status line; any opening stops it at once.
//
// Thread: the user-interface thread.

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "viewer/geometry.h"
#include "viewer/picture_loader.h"

namespace telvarin {
struct BrowserState;
struct CryptoState;
struct ViewState;
}
namespace telvarin::browser {
class FolderBrowser;
}
namespace telvarin::platform {
class MediaPlayer;
}
namespace telvarin::formats {
class AnimationDecoder;
}

namespace telvarin::viewer {

class AnimationPlayer;
class PictureWorker;

// ".MPG", ".MP4", ".MPEG", ".MPE", ".MOV", ".WMV", ".ASF", ".AVI", ".MP3", in
// any letter case, with or without the "_" of an encrypted name.
bool IsVideoName(const QString& name);

// "(Size=" + number + ")": over 1 MiB the size in MiB with two decimals and
// the locale's separators followed by "M", over 1 KiB the whole KiB followed
// by "k", else nothing; empty when the path names nothing.
QString FileSizeText(const QString& path, const QLocale& locale);
QString FileSizeTextForBytes(qint64 size, const QLocale& locale);

// What the opening asks of the window and of the other parts.
class PicturePorts {
public:
    virtual ~PicturePorts() = default;
    // Imagen: the pixels it draws stretched to its bounds (null: nothing).
    virtual void setPicture(const QImage& image) = 0;
    virtual QRect pictureBounds() const = 0;
    virtual void setPictureBounds(const QRect& bounds) = 0;
    // Disabled while it loads or its bounds change: it ignores the pointer.
    virtual void setPictureEnabled(bool enabled) = 0;
    // The picture area's client size (the status panel included), and the
    // status panel's height there (18 in the window, 0 in full screen).
    virtual QSize areaSize() const = 0;
    virtual int statusBarHeight() const = 0;
    virtual QSize screenSize() const = 0;
    // The status line lblStatusBar.
    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString& text) = 0;
    virtual void hidePlayerPanel() = 0;
    // imgEncrypted shown, mnuEncryptFile / mnuDecryptFile enabled for the name.
    virtual void setLockIcon(bool encryptedName) = 0;

    // The other parts' steps of an opening.
    virtual bool askDecryptPassword() = 0;     // true when a password is remembered afterwards
    virtual void refreshEncryptionHint() = 0;
    virtual void refreshExifOverlay() = 0;
    virtual void moveVexingCursor() = 0;
    virtual void openVideo() = 0;
};

class PictureOpener : public QObject {
    Q_OBJECT
public:
    PictureOpener(BrowserState& browser, ViewState& view, CryptoState& crypto, browser::FolderBrowser& list,
                  PicturePorts& ports, QObject* parent = nullptr);
    ~PictureOpener() override;

    void setPlayer(platform::MediaPlayer* player) { player_ = player; }
    // The display's colour step, used while "Gestión de color" is on; must
    // outlive the opener. Null: pictures are shown as stored.
    void setColourStage(const formats::ColourStage* stage) { colourStage_ = stage; }
    // The look the settings ask for now: every decode is made for it.
    PictureLook look() const;

    // The selection event: an entry lost (selected false) or gained it.
    void lvArchivosSelectItem(int row, bool selected);
    // How many openings the selection event has started (a video opening
    // that waits tells by it whether another one ran meanwhile).
    int openings() const { return openings_; }
    void OpenPicture();
    // OpenPicture for a new area (full screen on or off). When the decode on
    // screen is of the same unchanged file and only lacks pixels for the new
    // size, it is drawn there at once and the decode at the scale that covers
    // the new size comes from the worker, drawn in its place when done.
    void OpenPictureForNewArea();
    void SetStatus(const QString& text, bool append);
    void RefreshLockIcon();

    // Geometry commands.
    void ZoomAtPoint(int x, int y);
    bool WheelZoom(int delta, QPoint pointerInArea);  // true: consumed
    void PanKey(int key);                             // Qt::Key_Up ... with Shift
    void ZoomInAtCentre();                            // the Ctrl key
    void SwitchFit();                                 // F11, sbSwitchAutoAjustar (pictures)
    void FormResize();
    void ImagenMouseDown(QPoint p);
    void ImagenMouseMove(QPoint p);
    // button: Qt::LeftButton / Qt::RightButton; modifiers: Shift, Ctrl, Alt held.
    void ImagenMouseUp(QPoint p, int button, bool modifiers);
    void PanelMouseUp(int button);

    // The picture shown now (for the tools that read its pixels), and its
    // natural size; empty when none.
    const LoadedPicture* shown() const { return current_ ? &*current_ : nullptr; }

    // For tests and benchmarks: wait until read-ahead and full-size decodes
    // in flight are done and applied.
    void settleWorker();

    // The animation of the picture shown, when it moves (GIF, WebP).
    const AnimationPlayer& animation() const { return *animation_; }

    // The remembered password was forgotten: the copies kept with the shown
    // picture and with decodes queued or done ahead go (a decode running
    // ends unseen, its copy wiped with it). The picture on screen stays.
    void ForgetPassword();

signals:
    // A decode finished on the worker (queued to this thread).
    void workerDone(quint64 ticket);

private:
    QSize fittedTarget(QSize natural) const;
    // The view pictures are placed in: the screen, or the area above the status panel.
    QSize viewArea() const;
    // The zoom and place of the picture shown, when keepZoom asks for them and
    // it is not simply fitted.
    std::optional<KeptView> keptView() const;
    std::unique_ptr<formats::AnimationDecoder> openAnimation(const LoadedPicture& picture) const;
    void applyFit();
    void readAhead(int row);
    void onWorkerDone(quint64 ticket);
    void requestFullSizeIfNeeded();
    void dropCurrent();

    BrowserState& browserState_;
    ViewState& view_;
    CryptoState& crypto_;
    browser::FolderBrowser& list_;
    PicturePorts& ports_;
    platform::MediaPlayer* player_ = nullptr;
    const formats::ColourStage* colourStage_ = nullptr;
    std::unique_ptr<PictureWorker> worker_;
    std::unique_ptr<AnimationPlayer> animation_;

    std::optional<LoadedPicture> current_;  // the decode shown
    std::optional<KeptView> keep_;          // the next opening takes this zoom and place
    QString currentPath_;
    crypto::Password currentPassword_;      // the password it was deciphered with
    bool passwordGone_ = false;             // that password was forgotten since
    int lastRow_ = -1;                      // the walk's direction: rows go up or down
    int openings_ = 0;
    bool standIn_ = false;                  // OpenPictureForNewArea is running

    struct Pending {
        std::uint64_t ticket = 0;
        QString path;
        QSize area;            // the area the decode was fitted for
        bool fullSize = false;
        crypto::Password password;  // what an encrypted one is deciphered with
    };
    Pending ahead_;    // the next entry, decoded ahead
    Pending full_;     // the shown picture at full size
};

} // namespace telvarin::viewer
