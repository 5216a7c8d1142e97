#pragma once
// Opening the selected entry in the picture area, and the picture's place
// and size there afterwards (fit, zoom, pan).
//
// With keepZoom on, a picture left zoomed or moved (its bounds other than its
// fitted ones) hands its zoom and the point at the middle of the view to the
// next selected picture, which opens so instead of fitted (its neighbours are
// read ahead for that zoom); re-fits of that picture (F11, the right button, a
// resize) fit as always.
//
// Every change of the selection opens the selected entry: a video or sound
// name goes to the player, anything else is decoded as a picture and fitted
// (plain, or an encrypted picture deciphered in memory with the remembered
// password). The status line reads "Imagen (WxH) (Size=...) Ajustada"; when a
// picture cannot be shown it says why (FailureText).
//
// Nothing is decoded on the user-interface thread. An opening shows at once
// what is already decoded (the picture on screen for a re-fit, a neighbour
// read ahead); anything else is decoded on the worker threads while the
// window goes on answering, with a wait indicator once it takes long, and is
// shown when it arrives, unless another opening came meanwhile: that one
// cancels it. After each opening both neighbours in the list are decoded
// ahead at the size they will be drawn at, and kept, within a budget, across
// changes of direction. Every decode is made for the look the settings ask
// for (upright, display colours); one made for another look is never shown.
// Every re-fit (F11, the right button, a resize, full screen) looks at the
// file again and a changed file is read again; an unchanged one reuses the
// decode when it holds enough pixels. A zoom that needs more pixels gets them
// from the worker (the whole picture, or for a very large one the visible
// tiles at the scale drawn), the coarser picture shown meanwhile. After a
// zoom the status line shows the zoom in percent in place of the fit's words.
// An animated picture (GIF, WebP) plays in the place of its first frame, its
// frame count on the status line; any opening stops it at once.
//
// Thread: the user-interface thread.

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <QList>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "viewer/geometry.h"
#include "viewer/picture_loader.h"
#include "viewer/tiles.h"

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
class TileCache;

// ".MPG", ".MP4", ".MPEG", ".MPE", ".MOV", ".WMV", ".ASF", ".AVI", ".MP3", in
// any letter case, with or without the "_" of an encrypted name.
bool IsVideoName(const QString& name);

// "(Size=" + number + ")": over 1 MiB the size in MiB with two decimals and
// the locale's separators followed by "M", over 1 KiB the whole KiB followed
// by "k", else nothing; empty when the path names nothing.
QString FileSizeText(const QString& path, const QLocale& locale);
QString FileSizeTextForBytes(qint64 size, const QLocale& locale);

// The status line's words for a picture that cannot be shown, with the blank
// that separates them from the fields before: " - Formato desconocido",
// " - Archivo dañado", " - Demasiado grande para mostrar", " - Password incorrecto",
// " - No se pudo leer el archivo"; nothing for None and Cancelled.
QString FailureText(LoadFailure failure);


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
    // Finer pieces drawn over the picture, placed by `natural`, the picture's
    // own size (empty list: none).
    virtual void setPictureTiles(QSize natural, const QList<PictureTile>& tiles) = 0;
    // The wait indicator over the picture area while a long decode runs.
    virtual void setDecodeWaiting(bool waiting) = 0;
    // Screen pixels per unit of the bounds on the screen the picture is on.
    virtual double devicePixelRatio() const { return 1.0; }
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
    // The neighbours kept decoded besides the picture shown, and the bytes
    // their pixels may take together; a neighbour whose decode would need
    // more than kAheadDecodeBudget on its way is not read ahead.
    static constexpr int kKeptPictures = 3;
    static constexpr qint64 kKeptBytes = qint64(160) << 20;
    static constexpr quint64 kAheadDecodeBudget = quint64(256) << 20;
    // A decode waited for longer than this shows the wait indicator.
    static constexpr int kWaitIndicatorMs = 250;

    // worker: the decoding threads, when made before the opener (a start that
    // began decoding its file early); null: made here.
    PictureOpener(BrowserState& browser, ViewState& view, CryptoState& crypto, browser::FolderBrowser& list,
                  PicturePorts& ports, QObject* parent = nullptr, std::shared_ptr<PictureWorker> worker = nullptr);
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
    // Opens the selected entry: shown at once when its decode is at hand,
    // otherwise when the worker brings it (the status line says "Imagen "
    // meanwhile and the area is empty).
    void OpenPicture();
    // OpenPicture for a new area (full screen on or off). When the decode on
    // screen is of the same unchanged file and only lacks pixels for the new
    // size, it is drawn there at once and the decode at the scale that covers
    // the new size comes from the worker, drawn in its place when done.
    void OpenPictureForNewArea();
    // Whether an opening waits for the worker, and the wait itself: for
    // commands that walk the list and act on each picture in turn.
    bool openingPending() const { return opening_.ticket != 0; }
    void completeOpening();
    // A decode of `path` fitted to `area` for `look`, submitted to the worker before the
    // opener was made (the start file, while the window is being built, and
    // its neighbour as guessed then): an opening of that path takes it, and
    // read-ahead counts it as that path's (a ticket of 0 is ignored).
    void adoptEarlyDecode(std::uint64_t ticket, const QString& path, QSize area, const PictureLook& look);
    void SetStatus(const QString& text, bool append);
    void RefreshLockIcon();

    // Geometry commands.
    void ZoomAtPoint(int x, int y);
    bool WheelZoom(int delta, QPoint pointerInArea);  // true: consumed
    void PanKey(int key);                             // Qt::Key_Up ... with Shift
    void ZoomInAtCentre();                            // the Ctrl key
    void ZoomToActualSize();                          // 100%: a picture pixel on a screen pixel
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
    // The neighbours decoded ahead, by path (tests, benchmarks).
    QStringList keptPaths() const;
    // The neighbours being read ahead, by path (tests).
    QStringList aheadPaths() const;

    // For tests and benchmarks: wait until every decode in flight is done
    // and applied (the opening, read-ahead, full size and tiles).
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
    // An opening has shown its picture, or its reason for not showing one.
    void openingFinished();

private:
    struct Job {
        std::uint64_t ticket = 0;
        QString path;
        crypto::Password password;  // what an encrypted one is deciphered with
        bool encrypted = false;
        QSize area;                 // the area it is fitted for
        std::optional<KeptView> keep;  // the zoom and place it opens with (keepZoom)
        PictureLook look;           // what it was asked for: another look never serves
        // Begun before the opener was made, fitted to the whole window the
        // settings give: it serves whatever area the window has now.
        bool early = false;
    };
    struct Kept {
        QString path;
        crypto::Password password;
        LoadedPicture picture;
        std::uint64_t used = 0;  // when it was last kept or shown, for the budget
    };

    QSize fittedTarget(QSize natural) const;
    // The view pictures are placed in: the screen, or the area above the status panel.
    QSize viewArea() const;
    // The zoom and place of the picture shown, when keepZoom asks for them and
    // it is not simply fitted.
    std::optional<KeptView> keptView() const;
    std::unique_ptr<formats::AnimationDecoder> openAnimation(const LoadedPicture& picture) const;
    // The size a picture is drawn at when it opens: fitted, or with a kept zoom.
    QSize drawnSize(QSize natural, const std::optional<KeptView>& keep) const;
    // A drawn size in bounds units as screen pixels.
    QSize onScreen(QSize drawn) const;
    LoadRequest requestFor(const QString& path, bool encrypted, const crypto::Password& password, bool fitOverride,
                           const std::optional<KeptView>& keep = std::nullopt) const;
    std::optional<LoadedPicture> takeKept(const QString& path, const FileStamp& stamp, bool encrypted,
                                          const std::optional<KeptView>& keep);
    void keepNeighbour(Kept kept);
    void finishOpening(LoadedPicture picture, const std::optional<KeptView>& keep = std::nullopt);
    void fail(LoadFailure failure);
    void applyFit();
    void refreshZoomStatus();
    void readAhead(int row);
    void onWorkerDone(quint64 ticket);
    void requestSharperIfNeeded();
    void updateTiles();
    // Asks the worker for the shown picture's seek index (when shown by
    // tiles), keeping one already made of the same file as it is.
    void requestSeekIndex();
    void dropSeekIndex();
    void clearTiles();
    void cancelOpening();
    void setWaiting(bool waiting);
    void dropCurrent();

    BrowserState& browserState_;
    ViewState& view_;
    CryptoState& crypto_;
    browser::FolderBrowser& list_;
    PicturePorts& ports_;
    platform::MediaPlayer* player_ = nullptr;
    const formats::ColourStage* colourStage_ = nullptr;
    std::shared_ptr<PictureWorker> worker_;
    std::unique_ptr<AnimationPlayer> animation_;
    QTimer waitTimer_;
    bool waiting_ = false;

    std::optional<LoadedPicture> current_;  // the decode shown
    std::optional<KeptView> keep_;          // the next opening takes this zoom and place
    QString currentPath_;
    crypto::Password currentPassword_;      // the password it was deciphered with
    bool passwordGone_ = false;             // that password was forgotten since
    int lastRow_ = -1;                      // the walk's direction: rows go up or down
    int walkStep_ = 1;
    int openings_ = 0;
    bool standIn_ = false;                  // OpenPictureForNewArea is running
    // The status line without its fit or zoom words, and the size and words
    // of the fit, so that a zoom can put its percentage in their place.
    QString statusBase_;
    QSize fittedSize_;
    QString fitSuffix_;
    QString statusTail_;  // after the fit or zoom words: an animation's frame count

    Job opening_;                // the picture being opened
    std::vector<Job> ahead_;     // neighbours being read ahead
    std::vector<Kept> kept_;     // neighbours decoded ahead
    std::uint64_t useClock_ = 0;
    Job full_;                   // the shown picture at full size

    // Tiles of a picture too large to be held whole, asked for a run of
    // neighbours in one row at a time: one decode of their band (a JPEG reads
    // the rows above a band once, a striped TIFF decodes each strip once).
    struct TileJob {
        std::uint64_t ticket = 0;
        int level = 1;
        int row = 0;
        int firstColumn = 0, lastColumn = 0;
        bool holds(const TileKey& k) const {
            return k.level == level && k.row == row && k.column >= firstColumn && k.column <= lastColumn;
        }
    };
    std::vector<TileJob> tileJobs_;
    std::unique_ptr<TileCache> tiles_;
    // The shown picture's seek index (a JPEG's: where each row's codes begin),
    // made once on the worker when it is shown by tiles, so that each tile
    // decodes its own part only; null until then, or for formats without one.
    Job indexJob_;  // its path: the file the index is (being) made of
    FileStamp indexedStamp_;
    std::shared_ptr<const formats::SeekIndex> seekIndex_;
};

} // namespace telvarin::viewer
