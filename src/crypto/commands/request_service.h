#pragma once
// The file-request service: other programs of the same user ask the viewer
// for the plain bytes of encrypted files, deciphered with the password the
// user entered in the viewer. Two channels:
//
// - The shared block "/QEB_FileRequest_MMF" (1552 bytes, mode 0600), which
//   exists while the service runs (a password was entered) and is polled
//   every second. Layout (integers signed 32-bit little-endian; strings one
//   length byte then that many Windows-1252 characters, in 256-byte fields):
//     0     state: 0 idle, 1 request (client), 2 done, 3 failed, 4 no password
//     4     slot 1 path      260  slot 2 path      516  slot 3 path
//     772   slot 1 block     1028 slot 2 block     1284 slot 3 block
//     1540  slot 1 size      1544 slot 2 size      1548 slot 3 size
//   A slot is in use when its path and its block name are both non-empty;
//   its plain bytes go to the start of the client's own block of that name,
//   and its size field gets their number (0 on failure; a failure leaves the
//   later slots alone). The viewer writes the state last. The block is made
//   when the first password is entered and kept while the service runs: a
//   restart (each password prompt) reopens the same block, so a client that
//   keeps it open is never orphaned, and a request the client made just
//   before is kept for the next tick. The block and its name go when the
//   password is forgotten ("Olvidar Password") and at the program's end.
// - The socket "QEB_FileRequest" in the private folder (frame_server.h),
//   which listens for the program's life. Frames of kind 7993 ask whether a
//   password is held (answer: 7993 with uint32 69 or 0); kind 7994 carries a
//   Windows-1252 path (a final zero byte is allowed) and is answered with 7995
//   and the plain bytes, or 7994 with uint32 0 when there is nothing to send:
//   no password, a file that cannot be read or deciphered, or one whose
//   plain bytes would exceed kMaxAnswerBytes. The deciphering runs on a
//   worker thread of its own, one file at a time, so the window never waits
//   for it; the transport bounds what each connection may hold
//   (frame_server.h). Any other kind is answered with its own kind and
//   uint32 0.
//
// Blocks, the service's and the clients', are used only when they belong to
// this user and are open to nobody else (shared_block.h). A client block
// smaller than the plain bytes fails its slot without a byte written.
//
// Thread: the user-interface thread (the password lives there). A worker
// deciphers with its own copy of the password, wiped when it ends; forgetting
// the password stops it.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/frame_server.h"

class QThreadPool;
class QTimer;

namespace telvarin {
struct CryptoState;
}
namespace telvarin::platform {
class SharedBlock;
}

namespace telvarin::crypto {

inline constexpr char kRequestBlockName[] = "/QEB_FileRequest_MMF";
inline constexpr char kRequestSocketName[] = "QEB_FileRequest";
inline constexpr std::uint32_t WM_PASSWORD_QUERY = 7993;
inline constexpr std::uint32_t CD_FILE_REQUEST = 7994;
inline constexpr std::uint32_t CD_FILE_DATA = 7995;
inline constexpr std::uint32_t REQUEST_ACK = 69;
// The largest file the socket hands over, in plain bytes: 256 MiB. A larger
// one is answered with the failure answer, never read into memory.
inline constexpr std::uint64_t kMaxAnswerBytes = std::uint64_t(256) << 20;

// The request fields of the shared block as the client wrote them.
struct RequestArea {
    std::int32_t state = 0;
    struct Slot {
        QByteArray path;   // Windows-1252; empty: unused
        QByteArray block;  // the client's receiving block; empty: unused
    };
    Slot slot[3];
};
// Reads the fields of a block's 1552 bytes (the length bytes bound each
// text to its field).
RequestArea parseRequestArea(const std::uint8_t* area);
inline constexpr std::size_t kRequestAreaBytes = 1552;

class RequestService final : public QObject {
    Q_OBJECT
public:
    // pollTimer: the main window's timMMF (started and stopped here; its
    // tick must call PollRequests). blockName: the shared block's name
    // (tests give their own).
    // limits: the socket's (frame_server.h; tests give shorter times).
    RequestService(CryptoState& crypto, QTimer* pollTimer, QByteArray blockName = kRequestBlockName,
                   platform::FrameServerLimits limits = {}, QObject* parent = nullptr);
    ~RequestService() override;  // StopRequestService, the socket closed

    // The socket channel, for the program's life.
    bool listen(const QString& socketPath, QString* error = nullptr);
    void closeSocket();

    // The block channel, when a password is held: the block created or
    // opened (the same one while the service runs), set to idle unless a
    // request waits in it, the poll timer started. A block that cannot be
    // used (its name held by another user) is reported once through
    // blockRefused.
    void StartRequestService();
    // The poll timer stopped; the block closed and its name removed, so that
    // no client waits on a block nobody serves; the socket's deciphering in
    // progress stopped.
    void StopRequestService();
    bool running() const { return block_ != nullptr; }

    // One tick of the poll timer.
    void PollRequests();
    // One slot: the plain bytes of `path` into the client block `blockName`
    // (both Windows-1252); their number, or 0 when anything failed.
    std::uint32_t ServeSlot(const QByteArray& path, const QByteArray& blockName);

signals:
    // The service's block cannot be used; said once per service.
    void blockRefused(const QString& why);

private:
    void answer(const platform::Frame& request, const platform::FrameServer::Reply& reply);
    void cancelDeciphering();

    CryptoState& crypto_;
    QTimer* pollTimer_;
    QByteArray blockName_;
    std::unique_ptr<platform::SharedBlock> block_;
    bool blockRefusalSaid_ = false;
    platform::FrameServer socket_;
    // The socket's deciphering: one file at a time, off the user-interface
    // thread. Each job holds the flag that stops it.
    std::unique_ptr<QThreadPool> worker_;
    std::shared_ptr<std::atomic<bool>> stopJobs_;
};

} // namespace telvarin::crypto
