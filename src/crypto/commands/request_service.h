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
//   later slots alone). The viewer writes the state last.
// - The socket "QEB_FileRequest" in the private folder (frame_server.h),
//   which listens for the program's life. Frames of kind 7993 ask whether a
//   password is held (answer: 7993 with uint32 69 or 0); kind 7994 carries a
//   Windows-1252 path (a final zero byte is allowed) and is answered with 7995
//   and the plain bytes, or 7994 with uint32 0 when there is nothing to send.
//   Any other kind is answered with its own kind and uint32 0.
//
// Blocks, the service's and the clients', are used only when they belong to
// this user and are open to nobody else (shared_block.h). A client block
// smaller than the plain bytes fails its slot without a byte written.
//
// Thread: the user-interface thread (the password lives there).

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/frame_server.h"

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

class RequestService final : public QObject {
    Q_OBJECT
public:
    // pollTimer: the main window's timMMF (started and stopped here; its
    // tick must call PollRequests). blockName: the shared block's name
    // (tests give their own).
    RequestService(CryptoState& crypto, QTimer* pollTimer, QByteArray blockName = kRequestBlockName,
                   QObject* parent = nullptr);
    ~RequestService() override;  // StopRequestService, the socket closed

    // The socket channel, for the program's life.
    bool listen(const QString& socketPath, QString* error = nullptr);
    void closeSocket();

    // The block channel: stopped first; started when a password is held
    // (the block created or opened, set to idle, the poll timer started).
    void StartRequestService();
    // The poll timer stopped; the block closed and its name removed, so that
    // no client waits on a block nobody serves.
    void StopRequestService();
    bool running() const { return block_ != nullptr; }

    // One tick of the poll timer.
    void PollRequests();
    // One slot: the plain bytes of `path` into the client block `blockName`
    // (both Windows-1252); their number, or 0 when anything failed.
    std::uint32_t ServeSlot(const QByteArray& path, const QByteArray& blockName);

private:
    std::optional<platform::Frame> answer(const platform::Frame& request);

    CryptoState& crypto_;
    QTimer* pollTimer_;
    QByteArray blockName_;
    std::unique_ptr<platform::SharedBlock> block_;
    platform::FrameServer socket_;
};

} // namespace telvarin::crypto
