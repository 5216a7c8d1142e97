#pragma once
// FolderThumbnails: the pictures of the file list's thumbnail view (the
// setting "Miniaturas"). The list stays the one list `lvArchivos`, with the
// same rows, selection, keys and commands; in the thumbnail view each row's
// decoration is its picture, made small:
//
//   folder                      the folder's icon
//   video, document, unknown    the type icon (no reader for the extension)
//   picture not yet made        the type icon, until its thumbnail arrives
//   picture made                the thumbnail (proportions kept, upright)
//   picture that fails          the type icon
//   encrypted, no password      the lock
//   encrypted, wrong password   the lock
//   encrypted, with password    its thumbnail, made in memory for this run only
//
// Which thumbnails are made, in which order: the window says which rows are on
// screen (SetVisibleRows); those are asked for first, top to bottom, then one
// screen below and one above. Each new range replaces what was still waiting,
// so scrolling through a folder of thousands makes only what was looked at.
// Listing another folder abandons everything still being made for the old one.
// A re-listing of the same folder keeps what was made, but a file whose time
// or size changed is made again.
//
// Memory: the thumbnails are held in a cache bounded by bytes (at least
// kThumbnailMemoryBytes, and always room for the rows on screen and around
// them); the least recently shown leave first, never those on screen.
// Encrypted thumbnails leave too as soon as the password is forgotten or
// another is remembered.
//
// Thread: the user-interface thread; the pictures are made on a
// thumbnails::ThumbnailPool.

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "browser/file_list_model.h"
#include "crypto/password.h"
#include "thumbnails/thumbnail_cache.h"
#include "thumbnails/thumbnail_maker.h"

namespace telvarin {
struct BrowserState;
}
namespace telvarin::formats {
class ColourStage;
}
namespace telvarin::thumbnails {
class ThumbnailPool;
}

namespace telvarin::browser {

// The least memory the held thumbnails may use, bytes (about 300 normal
// thumbnails of 3:2 photos; more when the screen shows more).
inline constexpr qint64 kThumbnailMemoryBytes = 32 * 1024 * 1024;
// Side of the thumbnail view's pictures in the list, logical pixels.
inline constexpr int kThumbnailSide = 128;

// What the thumbnails ask of the rest of the program.
class ThumbnailPorts {
public:
    virtual ~ThumbnailPorts() = default;
    // A copy of the remembered password; empty when none is remembered.
    virtual crypto::Password rememberedPassword() const = 0;
};

struct ThumbnailSettings {
    thumbnails::CacheConfig cache;                    // the shared cache; an empty root: none
    int workers = 2;                                  // threads of the pool
    qint64 memoryBytes = kThumbnailMemoryBytes;       // the least the held thumbnails may use
    const formats::ColourStage* colour = nullptr;     // the decode's colour step; null: none
};

class FolderThumbnails final : public QObject, public RowPictures {
    Q_OBJECT
public:
    // `state`, `model` and `ports` outlive this object.
    FolderThumbnails(const BrowserState& state, FileListModel& model, ThumbnailPorts& ports,
                     ThumbnailSettings settings, QObject* parent = nullptr);
    ~FolderThumbnails() override;

    // The thumbnail view on or off: the model's decorations follow.
    void SetActive(bool on);
    bool Active() const { return active_; }

    // The side the thumbnails are drawn at, in device pixels: picks the cache's
    // size folder (128 normal, 256 large, 512 x-large).
    void SetDrawnSide(int devicePixels);
    thumbnails::ThumbnailSize Size() const { return size_; }

    // The rows on screen, first to last (inclusive); -1, -1: none.
    void SetVisibleRows(int first, int last);

    // RowPictures: a row's decoration in the thumbnail view.
    QVariant decoration(const FileListEntry& entry, const QIcon& typeIcon) const override;

    // What is known of the file at `path`; nothing when it has not been made.
    std::optional<thumbnails::MadeThumbnail::Status> StatusOf(const QString& path) const;
    // Bytes the held thumbnails use, and how many are held.
    qint64 HeldBytes() const { return heldBytes_; }
    int HeldCount() const { return static_cast<int>(held_.size()); }
    // The budget in force (grows with the rows on screen).
    qint64 Budget() const;

    thumbnails::ThumbnailPool& pool() { return *pool_; }

    // The lock drawn for an encrypted file that cannot be shown.
    static QIcon LockIcon();

signals:
    // A row's picture changed (after the model was told).
    void pictureArrived(const QString& path);

private:
    struct Held {
        thumbnails::MadeThumbnail::Status status;
        QIcon icon;                 // the thumbnail; null unless Ok
        qint64 bytes = 0;
        bool encrypted = false;
        thumbnails::FileState state;  // plain files: the file as it was made
        bool verify = false;        // a re-listing asks to compare the file again
        mutable std::uint64_t lastUse = 0;
    };

    void onMade(const thumbnails::ThumbnailJob& job, const thumbnails::MadeThumbnail& result);
    void onListed();
    void reschedule();
    void checkPassword() const;
    void purgeEncrypted();
    void evict();
    QString pathOf(const FileListEntry& entry) const;
    int rowOf(const QString& caption);
    bool wanted(const FileListEntry& entry) const;

    const BrowserState& state_;
    FileListModel& model_;
    ThumbnailPorts& ports_;
    ThumbnailSettings settings_;
    std::unique_ptr<thumbnails::ThumbnailCache> cache_;
    std::unique_ptr<thumbnails::ThumbnailPool> pool_;
    bool active_ = false;
    thumbnails::ThumbnailSize size_ = thumbnails::ThumbnailSize::Normal;
    int first_ = -1;
    int last_ = -1;
    QString listedFolder_;
    QHash<QString, Held> held_;        // by path
    qint64 heldBytes_ = 0;
    mutable std::uint64_t useClock_ = 0;
    mutable crypto::Password passwordUsed_;  // the password the encrypted thumbnails were made with
    mutable bool passwordCheckPosted_ = false;
    QHash<QString, int> rowOfCaption_;
    bool rowsDirty_ = true;
};

} // namespace telvarin::browser
